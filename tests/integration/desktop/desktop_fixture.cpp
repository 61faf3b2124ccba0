#include "desktop_fixture.h"

#include "platform/linux/session/desktop_session_tracker.h"

#include <QProcess>

#include <X11/Xlib.h>

namespace zarvo::test {

DesktopTest::DesktopTest(int width, int height, const QStringList &serverArguments)
    : m_xvfb(std::make_unique<XvfbDisplay>(width, height, serverArguments)), m_displayName(m_xvfb->name())
{
    m_display = std::make_unique<ScopedEnv>("DISPLAY", m_displayName);
    // The process's session is read once; the server of an earlier case is gone, and a test beside this
    // one may have a server on its number by now.
    DesktopSessionTracker::instance().reloadOwnSessionForTesting();
    m_channel = std::make_unique<LinuxDesktopChannel>();
    QObject::connect(m_channel.get(), &ZarvoSimulatorPlatform::eventReceived, m_channel.get(),
                     [this](const QVariantMap &event) { m_events.append(event); });
}

DesktopTest::~DesktopTest()
{
    m_channel.reset();
    m_display.reset();
    m_xvfb.reset();
}

void DesktopTest::stopServer()
{
    m_xvfb->killKeepingDisplay();
}

void DesktopTest::SetUp()
{
    ASSERT_FALSE(m_displayName.isEmpty()) << "Xvfb did not start";
}

bool DesktopTest::xrandr(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QPoint DesktopTest::pointerPosition()
{
    Display *display = XOpenDisplay(m_displayName.toLocal8Bit().constData());
    if (!display)
        return {-1, -1};
    Window root = 0;
    Window child = 0;
    int x = -1;
    int y = -1;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    XCloseDisplay(display);
    return {x, y};
}

void WideDesktopTest::SetUp()
{
    DesktopTest::SetUp();
    ASSERT_TRUE(xrandr({"--setmonitor", "REAL", "1920/508x1080/286+0+0", "screen"}));
}

}  // namespace zarvo::test
