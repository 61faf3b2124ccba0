#include "input_queue.h"

#include "core/wake_signal.h"

namespace zarvo {

InputQueue::Turn::~Turn()
{
    if (m_queue)
        m_queue->release();
}

InputQueue::InputQueue() = default;
InputQueue::~InputQueue() = default;

QCoro::Task<InputQueue::Turn> InputQueue::take()
{
    if (!m_busy) {
        m_busy = true;
        co_return Turn(this);
    }
    auto wake = std::make_shared<WakeSignal>();
    m_waiting.push_back(wake);
    co_await NextWake(*wake);
    co_return Turn(this);
}

void InputQueue::release()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The turn passes straight to the longest waiter, so nothing newer can slip in between.
    const std::shared_ptr<WakeSignal> next = m_waiting.front();
    m_waiting.pop_front();
    emit next->fired();
}

}  // namespace zarvo
