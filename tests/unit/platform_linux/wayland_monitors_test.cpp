// The monitors of a Wayland session as the viewer sees them, and where its pointer moves land.
#include "platform/linux/wayland/wayland_monitors.h"

#include <gtest/gtest.h>

#include <limits>

namespace zarvo::wayland {
namespace {

// A layout the compositor may report: not in order, one monitor left of the origin, one below.
const SessionDescription kSession{1,
                                  4,
                                  {{"DP-2", 40, QRect(1280, 0, 800, 600)},
                                   {"HDMI-1", 41, QRect(-1920, 0, 1920, 1080)},
                                   {"eDP-1", 42, QRect(0, 0, 1280, 720)},
                                   {"DP-3", 43, QRect(0, 720, 1024, 768)}}};

TEST(WaylandMonitorListTest, MonitorsAreListedLeftToRightThenTopToBottom)
{
    const QList<Monitor> monitors = monitorsOf(kSession);
    ASSERT_EQ(monitors.size(), 4);
    const QList<QByteArray> names{"HDMI-1", "eDP-1", "DP-3", "DP-2"};
    for (int id = 0; id < monitors.size(); ++id) {
        EXPECT_EQ(monitors[id].id, id);
        EXPECT_EQ(monitors[id].name, names[id]);
    }
    EXPECT_EQ(monitors[0].geometry, QRect(-1920, 0, 1920, 1080));
    EXPECT_TRUE(monitorsOf({}).isEmpty());
}

TEST(WaylandMonitorListTest, AMoveLandsOnItsMonitorsStreamInItsPixels)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int screenId;
        double x;
        double y;
        std::optional<PointerMotion> expected;
    };
    const std::vector<Case> cases{
        {0, 0.0, 0.0, PointerMotion{"HDMI-1", 0, 0}},
        {0, 1.0, 1.0, PointerMotion{"HDMI-1", 1919, 1079}},
        {1, 0.5, 0.5, PointerMotion{"eDP-1", 640, 360}},  // 0.5 * 1279 rounds up
        {3, 0.25, 0.75, PointerMotion{"DP-2", 200, 449}},
        {2, -3.0, 7.0, PointerMotion{"DP-3", 0, 767}},  // clamped to the monitor
        {2, nan, 0.5, PointerMotion{"DP-3", 0, 384}},
        {4, 0.5, 0.5, std::nullopt},
        {-1, 0.5, 0.5, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointerMotionOn(kSession, c.screenId, c.x, c.y), c.expected)
            << "screen " << c.screenId << " at " << c.x << ", " << c.y;
}

}  // namespace
}  // namespace zarvo::wayland
