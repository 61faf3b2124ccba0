#pragma once

#include <QCoroTask>

#include <deque>
#include <memory>

namespace zarvo {

class WakeSignal;

// Keeps injected input in arrival order even when one step has to wait (a new key mapping settling):
// each injection takes a turn, and turns are handed out first come, first served. Taking a free turn
// does not suspend, so input goes out at once when nothing waits. Event loop only.
class InputQueue {
public:
    class Turn {
    public:
        explicit Turn(InputQueue *queue) : m_queue(queue) {}
        Turn(Turn &&other) noexcept : m_queue(std::exchange(other.m_queue, nullptr)) {}
        Turn &operator=(Turn &&) = delete;
        ~Turn();

    private:
        InputQueue *m_queue;
    };

    InputQueue();
    ~InputQueue();

    QCoro::Task<Turn> take();

private:
    void release();

    bool m_busy = false;
    std::deque<std::shared_ptr<WakeSignal>> m_waiting;
};

}  // namespace zarvo
