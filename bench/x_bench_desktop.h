#pragma once

#include "bench_desktop.h"
#include "desktop_scene.h"

#include <QString>

namespace zarvo::bench {

// An X login as the media benchmarks change it: the scene's first area covers the monitor and takes
// the colours (the X server fills the window itself), motion is a MotionPainter on the display.
class XBenchDesktop : public BenchDesktop {
public:
    XBenchDesktop(rtc::test::DesktopScene &scene, QString displayName, qint64 xServer);

    void fill(unsigned rgb) override;
    std::optional<double> drawnAt(unsigned rgb, double since) const override;
    std::unique_ptr<DesktopMotion> motion(QRect area, std::chrono::milliseconds interval) override;
    ProcessGroups pictureProcesses() const override;

private:
    rtc::test::DesktopScene &m_scene;
    QString m_displayName;
    qint64 m_xServer;
};

}  // namespace zarvo::bench
