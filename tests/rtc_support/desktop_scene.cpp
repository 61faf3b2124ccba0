#include "desktop_scene.h"

#include <QProcess>
#include <QRegularExpression>

#include <X11/Xlib.h>

#include <mutex>
#include <vector>

namespace zarvo::rtc::test {

struct DesktopScene::X {
    Display *display = nullptr;
    std::vector<Window> windows;
};

DesktopScene::DesktopScene(const QString &displayName) : m_x(std::make_unique<X>()), m_displayName(displayName)
{
    // A fault test takes the X server away under the scene: the test goes on, and what the scene still
    // asks of the dead server does nothing. Xlib's default handler ends the process on a lost connection;
    // this one leaves that to each connection's exit handler (by default still the end).
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, [] { XSetIOErrorHandler([](Display *) { return 0; }); });
    m_x->display = XOpenDisplay(displayName.toUtf8().constData());
    if (m_x->display)
        XSetIOErrorExitHandler(
            m_x->display, [](Display *, void *) {}, nullptr);
}

DesktopScene::~DesktopScene()
{
    if (!m_x->display)
        return;
    for (Window window : m_x->windows)
        XDestroyWindow(m_x->display, window);
    XCloseDisplay(m_x->display);
}

bool DesktopScene::ok() const
{
    return m_x->display != nullptr;
}

int DesktopScene::addArea(const QRect &rect, unsigned rgb)
{
    Display *display = m_x->display;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = rgb;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), rect.x(), rect.y(), unsigned(rect.width()),
                                        unsigned(rect.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    m_x->windows.push_back(window);
    return int(m_x->windows.size()) - 1;
}

void DesktopScene::fill(int area, unsigned rgb)
{
    Display *display = m_x->display;
    const Window window = m_x->windows.at(size_t(area));
    XSetWindowBackground(display, window, rgb);
    XClearWindow(display, window);
    // Above any window opened since (the agent's own window on its desktop).
    XRaiseWindow(display, window);
    XSync(display, False);
}

bool DesktopScene::splitIntoMonitors(const QList<QRect> &monitors)
{
    int index = 0;
    for (const QRect &rect : monitors) {
        // 1 mm per 4 pixels: RandR wants a physical size, nothing here reads it.
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(rect.width())
                                     .arg(rect.width() / 4)
                                     .arg(rect.height())
                                     .arg(rect.height() / 4)
                                     .arg(rect.x())
                                     .arg(rect.y());
        const QStringList arguments{QStringLiteral("-display"),
                                    m_displayName,
                                    QStringLiteral("--setmonitor"),
                                    QStringLiteral("ZARVO-%1").arg(index),
                                    geometry,
                                    index == 0 ? QStringLiteral("screen") : QStringLiteral("none")};
        if (QProcess::execute(QStringLiteral("xrandr"), arguments) != 0)
            return false;
        ++index;
    }
    return true;
}

QVariantList DesktopScene::monitorList() const
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"),
                 {QStringLiteral("-display"), m_displayName, QStringLiteral("--listmonitors")});
    xrandr.waitForFinished(10000);
    // " 0: +*ZARVO-0 960/240x1080/270+0+0  screen"
    static const QRegularExpression line(QStringLiteral(R"(^\s*(\d+): \S+ (\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+))"));
    QVariantList monitors;
    for (const QString &text : QString::fromUtf8(xrandr.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const auto match = line.match(text);
        if (!match.hasMatch())
            continue;
        monitors.append(QVariantMap{
            {"id", match.captured(1).toInt()},
            {"size", QVariantMap{{"width", match.captured(2).toInt()}, {"height", match.captured(3).toInt()}}},
            {"origin", QVariantMap{{"x", match.captured(4).toInt()}, {"y", match.captured(5).toInt()}}},
            {"scale", 1.0}});
    }
    return monitors;
}

}  // namespace zarvo::rtc::test
