#include "back_press.h"

#include "texts.h"

namespace zarvo {

bool BackPress::pending() const
{
    return Clock::instance().nowMs() < m_pendingUntilMs;
}

void BackPress::press()
{
    if (pending()) {
        m_pendingUntilMs = 0;
        emit leaveRequested();
        return;
    }
    m_pendingUntilMs = Clock::instance().nowMs() + kWindow.count();
    emit toastRequested(texts::text(texts::kBackPressHint), int(kWindow.count()));
}

}  // namespace zarvo
