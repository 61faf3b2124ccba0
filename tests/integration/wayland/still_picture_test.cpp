// A still picture of a Wayland session's monitors, as the screen wall takes it: a screen cast of its own
// opened by the session holder, read once by the service and laid out as the monitors are.
#include "platform/linux/wayland/session_holder_link.h"
#include "platform/linux/wayland/still_picture.h"
#include "served_session.h"
#include "user_wayland_desktop.h"
#include "wait.h"
#include "wayland_test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
constexpr int kButtonLeft = 0x110;

// The RGB of a pixel of a BGRx picture.
std::array<int, 3> rgbAt(const wayland::LaidOutPicture &picture, int x, int y)
{
    const std::uint8_t *pixel =
        picture.bytes.data() + (std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 4;
    return {pixel[2], pixel[1], pixel[0]};
}

class StillPictureTest : public testing::Test {
protected:
    wayland::LaidOutPicture take()
    {
        wayland::SessionHolderLink::StillPicture still = test::run(link.openStillPicture());
        wayland::LaidOutPicture picture = wayland::readStillPicture(still.pipewire, still.streams, 5s);
        link.endStillPicture();
        return picture;
    }

    test::UserWaylandDesktop desktop{{{640, 480}, {800, 600}}};
    test::WaylandTestWindow window{desktop};
    wayland::SessionHolderLink link{servedSession(desktop.loginSession("c8"), desktop.user().home()),
                                    ZARVO_AGENT_EXECUTABLE};
};

TEST_F(StillPictureTest, EveryMonitorLaidOutAsItIsAndEachPictureTakenAnew)
{
    ASSERT_TRUE(window.waitForLine("READY", 1, 15s)) << window.lines().toStdString();
    const wayland::SessionDescription session = test::run(link.open());
    ASSERT_EQ(session.streams.size(), 2);

    // Side by side, the box around both; below the smaller monitor is black.
    const wayland::LaidOutPicture first = take();
    EXPECT_EQ(first.width, 1440);
    EXPECT_EQ(first.height, 600);
    const auto small = std::find_if(session.streams.cbegin(), session.streams.cend(),
                                    [](const wayland::MonitorStream &s) { return s.geometry.height() == 480; });
    ASSERT_NE(small, session.streams.cend());
    const std::array<int, 3> black{0, 0, 0};
    EXPECT_EQ(rgbAt(first, small->geometry.x() + 100, 550), black);
    // The window fills one of them, red.
    const std::array<int, 3> red{255, 0, 0};
    const auto windowed = std::find_if(session.streams.cbegin(), session.streams.cend(),
                                       [&](const auto &s) { return rgbAt(first, s.geometry.x() + 100, 100) == red; });
    ASSERT_NE(windowed, session.streams.cend());
    const int windowX = windowed->geometry.x() + 100;

    // A still screen has no new frame to offer a new reader of the running streams; each picture has
    // a cast of its own, and so shows what the screen shows now.
    link.send(wayland::PointerMotion{windowed->connector, 100, 100});
    link.send(wayland::PointerButton{kButtonLeft, true});
    link.send(wayland::PointerButton{kButtonLeft, false});
    ASSERT_TRUE(window.waitForLine("COLOR blue")) << window.lines().toStdString();
    const std::array<int, 3> blue{0, 0, 255};
    EXPECT_TRUE(test::waitUntil([&] { return rgbAt(take(), windowX + 100, 300) == blue; }, 10s));
    EXPECT_TRUE(test::waitUntil([&] { return desktop.screenCastNodes() == 2; }, 10s))
        << "a still picture's cast outlives the picture";
}

}  // namespace
}  // namespace zarvo
