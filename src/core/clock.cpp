#include "clock.h"

#include "wake_signal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

namespace zarvo {

namespace {

Clock *&installedClock()
{
    static Clock *clock = nullptr;
    return clock;
}

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(std::chrono::milliseconds interval, bool singleShot, std::function<void()> callback)
    {
        m_timer.setSingleShot(singleShot);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(callback));
        m_timer.start(interval);
    }

private:
    QTimer m_timer;
};

class ManualTimerHandle final : public TimerHandle {
public:
    ManualTimerHandle(std::weak_ptr<ManualClock::State> state, quint64 id) : m_state(std::move(state)), m_id(id) {}
    ~ManualTimerHandle() override
    {
        if (auto state = m_state.lock())
            std::erase_if(state->calls, [this](const auto &entry) { return entry.first.second == m_id; });
    }

private:
    std::weak_ptr<ManualClock::State> m_state;
    quint64 m_id;
};

}  // namespace

Clock &Clock::instance()
{
    static SystemClock systemClock;
    Clock *installed = installedClock();
    return installed ? *installed : systemClock;
}

void Clock::setInstance(Clock *clock)
{
    installedClock() = clock;
}

QCoro::Task<> Clock::sleep(std::chrono::milliseconds duration)
{
    WakeSignal wake;
    Timer timer = callAfter(duration, [&wake] { emit wake.fired(); });
    co_await NextWake(wake);
}

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

Timer SystemClock::callAfter(std::chrono::milliseconds delay, std::function<void()> callback)
{
    return std::make_unique<QtTimerHandle>(delay, true, std::move(callback));
}

Timer SystemClock::callEvery(std::chrono::milliseconds period, std::function<void()> callback)
{
    return std::make_unique<QtTimerHandle>(period, false, std::move(callback));
}

ManualClock::ManualClock(qint64 startMs) : m_state(std::make_shared<State>(State{startMs, 0, {}})) {}

ManualClock::~ManualClock() = default;

Timer ManualClock::schedule(qint64 delayMs, qint64 periodMs, std::function<void()> callback)
{
    const quint64 id = m_state->nextId++;
    m_state->calls.emplace(std::make_pair(m_state->nowMs + delayMs, id), Call{periodMs, std::move(callback)});
    return std::make_unique<ManualTimerHandle>(m_state, id);
}

Timer ManualClock::callAfter(std::chrono::milliseconds delay, std::function<void()> callback)
{
    return schedule(delay.count(), 0, std::move(callback));
}

Timer ManualClock::callEvery(std::chrono::milliseconds period, std::function<void()> callback)
{
    return schedule(period.count(), std::max<qint64>(1, period.count()), std::move(callback));
}

void ManualClock::advance(std::chrono::milliseconds duration)
{
    const qint64 target = m_state->nowMs + duration.count();
    while (!m_state->calls.empty() && m_state->calls.begin()->first.first <= target) {
        auto node = m_state->calls.extract(m_state->calls.begin());
        const auto [due, id] = node.key();
        m_state->nowMs = std::max(m_state->nowMs, due);
        auto callback = node.mapped().callback;
        if (node.mapped().periodMs > 0) {
            node.key() = {due + node.mapped().periodMs, id};
            m_state->calls.insert(std::move(node));
        }
        callback();
        // Let whatever the call woke run on to its next wait before time moves on.
        QCoreApplication::processEvents();
    }
    m_state->nowMs = target;
}

}  // namespace zarvo
