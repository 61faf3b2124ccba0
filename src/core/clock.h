#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace zarvo {

// A scheduled call; destroying the handle cancels it.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
};
using Timer = std::unique_ptr<TimerHandle>;

// The time source of every timer and timestamp in the agent. The system clock is the default; tests
// install a ManualClock and move time by hand, so that second-long timers run in no time.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since the Unix epoch.
    virtual qint64 nowMs() const = 0;
    // Calls `callback` once after `delay`, on the event loop, unless the handle is gone by then.
    [[nodiscard]] virtual Timer callAfter(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    // Calls `callback` every `period` until the handle is destroyed.
    [[nodiscard]] virtual Timer callEvery(std::chrono::milliseconds period, std::function<void()> callback) = 0;

    // Completes after `duration` has passed on this clock.
    QCoro::Task<> sleep(std::chrono::milliseconds duration);

    static Clock &instance();
    // Installs a clock (nullptr restores the system clock). The caller keeps ownership.
    static void setInstance(Clock *clock);
};

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
    Timer callAfter(std::chrono::milliseconds delay, std::function<void()> callback) override;
    Timer callEvery(std::chrono::milliseconds period, std::function<void()> callback) override;
};

// A clock that only moves when told to. Calls due at the same time run in the order they were scheduled.
class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000);
    ~ManualClock() override;

    qint64 nowMs() const override { return m_state->nowMs; }
    Timer callAfter(std::chrono::milliseconds delay, std::function<void()> callback) override;
    Timer callEvery(std::chrono::milliseconds period, std::function<void()> callback) override;

    // Moves time forward, running every call that falls due on the way at its own time.
    void advance(std::chrono::milliseconds duration);
    int pendingCalls() const { return int(m_state->calls.size()); }

    struct Call {
        qint64 periodMs;  // 0 for a single call
        std::function<void()> callback;
    };
    struct State {
        qint64 nowMs;
        quint64 nextId = 0;
        std::multimap<std::pair<qint64, quint64>, Call> calls;  // (due, id) -> call
    };

private:
    Timer schedule(qint64 delayMs, qint64 periodMs, std::function<void()> callback);
    std::shared_ptr<State> m_state;
};

}  // namespace zarvo
