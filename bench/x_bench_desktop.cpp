#include "x_bench_desktop.h"

#include "motion_painter.h"

namespace zarvo::bench {

XBenchDesktop::XBenchDesktop(rtc::test::DesktopScene &scene, QString displayName, qint64 xServer)
    : m_scene(scene), m_displayName(std::move(displayName)), m_xServer(xServer)
{
}

void XBenchDesktop::fill(unsigned rgb)
{
    m_scene.fill(0, rgb);
}

std::optional<double> XBenchDesktop::drawnAt(unsigned, double) const
{
    return std::nullopt;
}

std::unique_ptr<DesktopMotion> XBenchDesktop::motion(QRect area, std::chrono::milliseconds interval)
{
    auto painter = std::make_unique<MotionPainter>(m_displayName, area, interval);
    return painter->ok() ? std::move(painter) : nullptr;
}

ProcessGroups XBenchDesktop::pictureProcesses() const
{
    return {{"displayServer", {m_xServer}}};
}

}  // namespace zarvo::bench
