#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zarvo {

// Keeps a watcher registered; dropping it (or calling cancel) unregisters the watcher. Safe to outlive
// the observable it came from.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription &&other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }

private:
    std::function<void()> m_cancel;
};

// An observable value. Watchers run synchronously inside the assignment, in registration order.
// Assigning an equal value notifies nobody, except the very first assignment after creation.
template <typename T>
class Observable {
public:
    using Watcher = std::function<void(const T &)>;

    explicit Observable(T initial = T{}, std::function<void()> changedHook = {})
        : m_value(std::move(initial)), m_changedHook(std::move(changedHook))
    {
    }
    Observable(const Observable &) = delete;
    Observable &operator=(const Observable &) = delete;

    const T &get() const { return m_value; }

    void set(T value)
    {
        if (m_assigned && value == m_value)
            return;
        m_assigned = true;
        m_value = std::move(value);
        notify();
    }

    [[nodiscard]] Subscription watch(Watcher watcher)
    {
        auto entry = std::make_shared<Entry>(Entry{std::move(watcher), true});
        m_watchers->push_back(entry);
        std::weak_ptr<std::vector<std::shared_ptr<Entry>>> list = m_watchers;
        return Subscription([list, entry] {
            entry->alive = false;
            if (auto watchers = list.lock())
                std::erase(*watchers, entry);
        });
    }

protected:
    // Runs every watcher registered before the change, then the change hook (the Qt signal).
    void notify()
    {
        const T snapshot = m_value;
        const auto watchers = *m_watchers;
        for (const auto &entry : watchers) {
            if (entry->alive)
                entry->watcher(snapshot);
        }
        if (m_changedHook)
            m_changedHook();
    }

    T m_value;
    bool m_assigned = false;

private:
    struct Entry {
        Watcher watcher;
        bool alive;
    };
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> m_watchers =
        std::make_shared<std::vector<std::shared_ptr<Entry>>>();
    std::function<void()> m_changedHook;
};

// A map field: setting one key always notifies.
class ObservableMap : public Observable<QVariantMap> {
public:
    using Observable::Observable;

    QVariant value(const QString &key) const { return m_value.value(key); }

    void setKey(const QString &key, const QVariant &value)
    {
        m_assigned = true;
        m_value.insert(key, value);
        notify();
    }
};

// A list field: inserting, removing and replacing the content always notify.
template <typename List>
class ObservableList : public Observable<List> {
public:
    using Observable<List>::Observable;
    using Item = typename List::value_type;

    void insert(qsizetype index, const Item &item)
    {
        this->m_assigned = true;
        this->m_value.insert(index, item);
        this->notify();
    }

    // Removes the items in [from, to).
    void removeRange(qsizetype from, qsizetype to)
    {
        this->m_assigned = true;
        this->m_value.remove(from, to - from);
        this->notify();
    }

    void assignAll(List items)
    {
        this->m_assigned = true;
        this->m_value = std::move(items);
        this->notify();
    }
};

}  // namespace zarvo
