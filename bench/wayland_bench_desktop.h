#pragma once

#include "bench_desktop.h"
#include "tone_player.h"
#include "user_wayland_desktop.h"
#include "wayland_test_window.h"

#include <memory>

namespace zarvo::bench {

// A GNOME Wayland login of one monitor (width x height) as the media benchmarks change it: a
// full-screen GTK window run as the desktop's user (wayland_painter.py) paints the colours and the
// motion, as an application of the session would, and a tone plays on the login's sound server (from
// this process, as on the X login). Throws std::runtime_error when the login does not come up.
class WaylandBenchDesktop : public BenchDesktop {
public:
    WaylandBenchDesktop(int width, int height);

    test::UserWaylandDesktop &login() { return m_login; }
    // Starts the window and waits until it shows; false when it does not. The agent comes first: the
    // window of its UI process opens on the desktop too, and the painter goes over it.
    bool showPainter();

    void fill(unsigned rgb) override;
    std::optional<double> drawnAt(unsigned rgb, double since) const override;
    std::unique_ptr<DesktopMotion> motion(QRect area, std::chrono::milliseconds interval) override;
    ProcessGroups pictureProcesses() const override;

private:
    test::UserWaylandDesktop m_login;
    std::unique_ptr<rtc::test::TonePlayer> m_tone;
    std::unique_ptr<test::WaylandTestWindow> m_painter;
};

}  // namespace zarvo::bench
