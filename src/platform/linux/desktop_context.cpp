#include "desktop_context.h"

namespace zarvo {

// The members are returned as explicit copies: QCoro 0.8's co_return moves from any non-const lvalue,
// which would leave the member empty.

QCoro::Task<QList<Monitor>> DesktopContext::currentMonitors()
{
    co_await x11.display();
    if (m_monitorsGeneration != x11.generation())
        co_return co_await rereadMonitors();
    co_return QList<Monitor>(m_monitors);
}

QCoro::Task<QList<Monitor>> DesktopContext::rereadMonitors()
{
    _XDisplay *display = co_await x11.display();
    m_monitors = readMonitors(display);
    m_monitorsGeneration = x11.generation();
    co_return QList<Monitor>(m_monitors);
}

}  // namespace zarvo
