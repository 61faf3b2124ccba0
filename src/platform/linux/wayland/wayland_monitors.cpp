#include "wayland_monitors.h"

#include <algorithm>
#include <cmath>

namespace zarvo::wayland {

namespace {

double pixelAlong(int length, double fraction)
{
    return std::round((std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0) * (std::max(length, 1) - 1));
}

}  // namespace

QList<Monitor> monitorsOf(const SessionDescription &session)
{
    QList<Monitor> monitors;
    for (const MonitorStream &stream : session.streams)
        monitors.append({.id = 0, .name = stream.connector.toUtf8(), .geometry = stream.geometry});
    std::sort(monitors.begin(), monitors.end(), [](const Monitor &a, const Monitor &b) {
        if (a.geometry.x() != b.geometry.x())
            return a.geometry.x() < b.geometry.x();
        if (a.geometry.y() != b.geometry.y())
            return a.geometry.y() < b.geometry.y();
        return a.name < b.name;
    });
    for (int id = 0; id < monitors.size(); ++id)
        monitors[id].id = id;
    return monitors;
}

std::optional<PointerMotion> pointerMotionOn(const SessionDescription &session, int screenId, double x, double y)
{
    const QList<Monitor> monitors = monitorsOf(session);
    if (screenId < 0 || screenId >= monitors.size())
        return std::nullopt;
    const Monitor &monitor = monitors[screenId];
    return PointerMotion{QString::fromUtf8(monitor.name), pixelAlong(monitor.geometry.width(), x),
                         pixelAlong(monitor.geometry.height(), y)};
}

}  // namespace zarvo::wayland
