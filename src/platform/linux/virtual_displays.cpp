#include "virtual_displays.h"

#include "monitor_layout.h"
#include "platform/native_error.h"
#include "x11/x11_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

namespace zarvo {

namespace {

constexpr char kNamePrefix[] = "ZARVO-VIRTUAL-";
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 200;

struct ResourcesDeleter {
    void operator()(XRRScreenResources *resources) const { XRRFreeScreenResources(resources); }
};

struct CrtcDeleter {
    void operator()(XRRCrtcInfo *crtc) const { XRRFreeCrtcInfo(crtc); }
};

struct MonitorsDeleter {
    void operator()(XRRMonitorInfo *monitors) const { XRRFreeMonitors(monitors); }
};

struct XFreeDeleter {
    void operator()(void *data) const { XFree(data); }
};

QByteArray virtualName(int id)
{
    return kNamePrefix + QByteArray::number(id);
}

struct Room {
    QRect free;     // shown by an output, right of every monitor
    QSize primary;  // the size a new virtual display takes when it fits
};

Room findRoom(Display *display)
{
    Room room;
    QRect shown;
    const std::unique_ptr<XRRScreenResources, ResourcesDeleter> resources(
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)));
    for (int i = 0; resources && i < resources->ncrtc; ++i) {
        const std::unique_ptr<XRRCrtcInfo, CrtcDeleter> crtc(
            XRRGetCrtcInfo(display, resources.get(), resources->crtcs[i]));
        if (!crtc || crtc->mode == None)
            continue;
        shown |= QRect(crtc->x, crtc->y, int(crtc->width), int(crtc->height));
    }
    int usedRight = shown.left();
    for (const Monitor &monitor : readMonitors(display)) {
        usedRight = std::max(usedRight, monitor.geometry.right() + 1);
        if (room.primary.isEmpty() || monitor.primary)
            room.primary = monitor.geometry.size();
    }
    room.free = QRect(usedRight, shown.top(), shown.right() + 1 - usedRight, shown.height());
    return room;
}

bool fits(const QRect &free)
{
    return free.width() >= kMinimumWidth && free.height() >= kMinimumHeight;
}

int lowestFreeId(Display *display)
{
    QList<int> taken;
    for (const Monitor &monitor : readMonitors(display)) {
        if (monitor.name.startsWith(kNamePrefix))
            taken.append(monitor.name.mid(int(sizeof kNamePrefix) - 1).toInt());
    }
    int id = 0;
    while (taken.contains(id))
        ++id;
    return id;
}

// Toolkits take the first monitor for the main one when none is primary, which may be a virtual one:
// the leftmost real monitor becomes primary then.
void keepARealMonitorPrimary(Display *display)
{
    const Window root = DefaultRootWindow(display);
    int count = 0;
    const std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> monitors(XRRGetMonitors(display, root, True, &count));
    XRRMonitorInfo *real = nullptr;
    for (int i = 0; monitors && i < count; ++i) {
        XRRMonitorInfo &monitor = monitors.get()[i];
        if (monitor.primary)
            return;
        if (monitor.noutput > 0 && (!real || monitor.x < real->x))
            real = &monitor;
    }
    if (!real)
        return;
    if (real->automatic) {
        XRRSetOutputPrimary(display, root, real->outputs[0]);
    } else {
        // A monitor cannot be set again while it holds its outputs: it goes and comes back primary.
        real->primary = True;
        XRRDeleteMonitor(display, root, real->name);
        XRRSetMonitor(display, root, real);
    }
}

// Screen millimetres for a size in pixels at 96 dots per inch.
int millimetres(int pixels)
{
    return std::max(1, pixels * 254 / 960);
}

}  // namespace

bool canAddVirtualDisplay(_XDisplay *display)
{
    return hasRandrMonitors(display) && fits(findRoom(display).free);
}

int addVirtualDisplay(_XDisplay *display)
{
    if (!hasRandrMonitors(display))
        throw NativeError(QStringLiteral("the X server has no RandR 1.5 monitors for virtual displays"));
    const Room room = findRoom(display);
    if (!fits(room.free))
        throw NativeError(QStringLiteral("no free screen area left for another virtual display"));
    const int id = lowestFreeId(display);
    const QSize size = room.primary.boundedTo(room.free.size());
    XErrorTrap trap(display);
    keepARealMonitorPrimary(display);
    const std::unique_ptr<XRRMonitorInfo, XFreeDeleter> monitor(XRRAllocateMonitor(display, 0));
    monitor->name = XInternAtom(display, virtualName(id).constData(), False);
    monitor->x = room.free.x();
    monitor->y = room.free.y();
    monitor->width = size.width();
    monitor->height = size.height();
    monitor->mwidth = millimetres(size.width());
    monitor->mheight = millimetres(size.height());
    monitor->primary = False;
    monitor->automatic = False;
    XRRSetMonitor(display, DefaultRootWindow(display), monitor.get());
    if (const int error = trap.firstError())
        throw NativeError(QStringLiteral("the X server refused the virtual display (X error %1)").arg(error));
    return id;
}

bool removeVirtualDisplay(_XDisplay *display, int id)
{
    if (id < 0 || !hasRandrMonitors(display))
        return false;
    const Atom name = XInternAtom(display, virtualName(id).constData(), True);
    if (name == None)
        return false;
    const QList<Monitor> monitors = readMonitors(display);
    const bool present =
        std::any_of(monitors.cbegin(), monitors.cend(), [&](const Monitor &m) { return m.name == virtualName(id); });
    if (!present)
        return false;
    XErrorTrap trap(display);
    XRRDeleteMonitor(display, DefaultRootWindow(display), name);
    return trap.firstError() == 0;
}

}  // namespace zarvo
