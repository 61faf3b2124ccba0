#pragma once

#include "core/lifetime_guard.h"
#include "core/wake_signal.h"
#include "session_holder_link.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>

namespace zarvo::wayland {

class SessionHolders;

// One user's (a viewer's) share of a desktop session's holder. The holder goes when the last share does,
// or earlier when its desktop session ends or the compositor closes its session. Event loop only.
class HolderShare {
public:
    ~HolderShare();
    HolderShare(const HolderShare &) = delete;
    HolderShare &operator=(const HolderShare &) = delete;

    // Null once the holder went.
    SessionHolderLink *link() const;

private:
    friend class SessionHolders;
    struct Holder;
    explicit HolderShare(std::shared_ptr<Holder> holder) : m_holder(std::move(holder)) {}

    std::shared_ptr<Holder> m_holder;
};

// The session holders of the service: one per Wayland desktop session, started when the first user of
// that session comes and shared by every user after it. Event loop only.
class SessionHolders : public QObject {
    Q_OBJECT
public:
    // `program`: the agent's executable, which the holder runs as.
    explicit SessionHolders(QString program);
    ~SessionHolders() override;

    // A share of the running holder of `session`, started (and its session opened) when none runs.
    // Throws HolderError with the holder's reason (a compositor without the interfaces, for one); the
    // next call tries again.
    QCoro::Task<std::unique_ptr<HolderShare>> share(DesktopSession session);
    // The desktop session `id` ended or is no longer served: its holder goes now.
    void endSession(const QString &id);
    // Whether a holder runs for the desktop session `id`.
    bool running(const QString &id) const;

private:
    void drop(const QString &id, const std::shared_ptr<HolderShare::Holder> &holder);

    QString m_program;
    QHash<QString, std::weak_ptr<HolderShare::Holder>> m_holders;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo::wayland
