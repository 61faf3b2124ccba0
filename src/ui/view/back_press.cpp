#include "back_press.h"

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
    emit toastRequested(QStringLiteral("再按一次退出ZarvoDesk"), int(kWindow.count()));
}

}  // namespace zarvo
