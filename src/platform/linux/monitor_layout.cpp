#include "monitor_layout.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

namespace zarvo {

namespace {

struct MonitorsDeleter {
    void operator()(XRRMonitorInfo *monitors) const { XRRFreeMonitors(monitors); }
};

struct XFreeDeleter {
    void operator()(void *data) const { XFree(data); }
};

QByteArray atomName(Display *display, Atom atom)
{
    const std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(display, atom));
    return name ? QByteArray(name.get()) : QByteArray();
}

QList<Monitor> randrMonitors(Display *display)
{
    QList<Monitor> monitors;
    int count = 0;
    const std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> list(
        XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
    for (int i = 0; list && i < count; ++i) {
        const XRRMonitorInfo &info = list.get()[i];
        monitors.append(
            {0, atomName(display, info.name), QRect(info.x, info.y, info.width, info.height), bool(info.primary), 1.0});
    }
    return monitors;
}

}  // namespace

bool hasRandrMonitors(_XDisplay *display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

QList<Monitor> readMonitors(_XDisplay *display)
{
    QList<Monitor> monitors = hasRandrMonitors(display) ? randrMonitors(display) : QList<Monitor>();
    if (monitors.isEmpty()) {
        const int screen = DefaultScreen(display);
        monitors.append(
            {0, "screen", QRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)), true, 1.0});
    }
    std::sort(monitors.begin(), monitors.end(), [](const Monitor &a, const Monitor &b) {
        if (a.primary != b.primary)
            return a.primary;
        if (a.geometry.x() != b.geometry.x())
            return a.geometry.x() < b.geometry.x();
        if (a.geometry.y() != b.geometry.y())
            return a.geometry.y() < b.geometry.y();
        return a.name < b.name;
    });
    for (int i = 0; i < monitors.size(); ++i)
        monitors[i].id = i;
    return monitors;
}

QVariantMap monitorRecord(const Monitor &monitor)
{
    return {{QStringLiteral("id"), monitor.id},
            {QStringLiteral("size"), QVariantMap{{QStringLiteral("width"), monitor.geometry.width()},
                                                 {QStringLiteral("height"), monitor.geometry.height()}}},
            {QStringLiteral("origin"),
             QVariantMap{{QStringLiteral("x"), monitor.geometry.x()}, {QStringLiteral("y"), monitor.geometry.y()}}},
            {QStringLiteral("scale"), monitor.scale}};
}

QVariantList monitorRecords(const QList<Monitor> &monitors)
{
    QVariantList records;
    for (const Monitor &monitor : monitors)
        records.append(monitorRecord(monitor));
    return records;
}

}  // namespace zarvo
