#pragma once

#include <QObject>

#include <coroutine>
#include <memory>

namespace zarvo {

// A bare signal source, for a coroutine that waits until some callback fires.
class WakeSignal : public QObject {
    Q_OBJECT
signals:
    void fired();
};

// Awaits the next `fired` of a WakeSignal and resumes on a later turn of the event loop, as QCoro's
// signal awaiter does. Unlike that awaiter it lets go of the signal at the first emission: QCoro
// queues every emission, so a second one in the same turn reached a waiter that was already gone.
class NextWake {
public:
    explicit NextWake(WakeSignal &signal) : m_signal(&signal) {}
    NextWake(const NextWake &) = delete;
    NextWake &operator=(const NextWake &) = delete;
    ~NextWake()
    {
        m_state->waiting = false;
        QObject::disconnect(m_state->connection);
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_state->connection =
            QObject::connect(m_signal, &WakeSignal::fired, m_signal, [signal = m_signal, waiter, state = m_state] {
                if (!state->waiting || !QObject::disconnect(state->connection))
                    return;  // an emission after the first, or after the waiter went away
                QMetaObject::invokeMethod(
                    signal,
                    [waiter, state] {
                        if (state->waiting)
                            waiter.resume();
                    },
                    Qt::QueuedConnection);
            });
    }
    void await_resume() const noexcept {}

private:
    struct State {
        bool waiting = true;
        QMetaObject::Connection connection;
    };
    WakeSignal *m_signal;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace zarvo
