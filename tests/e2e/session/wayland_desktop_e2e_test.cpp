// The whole agent serving a GNOME Wayland login: the service as systemd starts it, logind naming a
// session of type "wayland", the compositor, PipeWire and the session bus run by the desktop's user.
#include "agent_session_fixture.h"
#include "wait.h"
#include "wayland_test_window.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::AgentSessionTest;

class WaylandDesktopTest : public AgentSessionTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startOnAWaylandLogin({{960, 1080}, {960, 1080}})); }
    void TearDown() override
    {
        window.reset();
        AgentSessionTest::TearDown();
    }
    Json run(int page, const QString &script) { return stage.browser->eval(page, script); }
    bool windowGot(const QString &prefix, int count = 1) { return window->waitForLine(prefix, count, 10s); }
    // Until the viewer shows the left monitor in `colour`.
    bool leftMonitorShows(int page, unsigned colour)
    {
        return test::waitUntil(
            [&] {
                const Json shown = run(page, "return (await zarvo.takeColours())[zarvo.screenInfo.find(s => s.screenid "
                                             "=== 0).streamid].colour;");
                return shown.is_string() && rtc::test::colourDistance(rtc::test::colourOf(toQString(shown)), colour) <
                                                rtc::test::kSameColour;
            },
            10s);
    }

    std::unique_ptr<test::WaylandTestWindow> window;
};

TEST_F(WaylandDesktopTest, AViewerSeesEveryMonitorAndDrivesTheSession)
{
    window = std::make_unique<test::WaylandTestWindow>(*wayland);
    const int page = openViewer("screens=0,1");
    ASSERT_TRUE(screensShowing(page, 2, "960x1080")) << diagnostics(page);
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk && Array.isArray(zarvo.screenInfo)", 40s))
        << diagnostics(page);
    EXPECT_EQ(device->countInOutput("wayland session holder ready"), 1) << diagnostics(page);
    // Both monitors and the sound of the desktop's own sound server.
    EXPECT_EQ(device->countInOutput("handleStream captured --- 3"), 1) << diagnostics(page);
    EXPECT_EQ(wayland->screenCastNodes(), 2);

    // The window fills the left monitor: a move into it, a click (the window turns from red to blue, and
    // so does the picture), keys, a paste.
    EXPECT_TRUE(leftMonitorShows(page, 0xff0000)) << diagnostics(page);
    run(page, "return zarvo.moveTo(zarvo.screenInfo[0].screenid, 300 / 960, 200 / 1080);");
    EXPECT_TRUE(windowGot("MOTION 300.0 200.0")) << window->lines().toStdString() << diagnostics(page);
    run(page, "return zarvo.click();");
    EXPECT_TRUE(windowGot("BUTTON press 1")) << window->lines().toStdString();
    EXPECT_TRUE(windowGot("COLOR blue")) << window->lines().toStdString();
    EXPECT_TRUE(leftMonitorShows(page, 0x0000ff)) << diagnostics(page);
    run(page, "return zarvo.typeKeys(['KeyZ', 'KeyA', 'Digit7'].map(k => zarvo.keyCodes.get(k)));");
    EXPECT_TRUE(windowGot("KEY press 122 z")) << window->lines().toStdString();
    EXPECT_TRUE(windowGot("KEY press 97 a")) << window->lines().toStdString();
    EXPECT_TRUE(windowGot("KEY press 55 7")) << window->lines().toStdString();
    // Shifted symbols, as the viewer sends them: the modifier and the key as one pair.
    run(page, "const pair = k => [zarvo.keyCodes.get('ShiftLeft'), zarvo.keyCodes.get(k)];"
              "return ['Digit1', 'Slash'].every(k => zarvo.pressKey(pair(k)) && zarvo.releaseKey(pair(k)));");
    EXPECT_TRUE(windowGot("KEY press 33 exclam")) << window->lines().toStdString();
    EXPECT_TRUE(windowGot("KEY press 63 question")) << window->lines().toStdString();
    // Two wheel clicks down, by the service itself: the UI process cannot reach the compositor.
    run(page, "return zarvo.scroll(0, 200);");
    EXPECT_TRUE(windowGot("SCROLL smooth 0.00 1.00", 2)) << window->lines().toStdString() << diagnostics(page);
    run(page, "return zarvo.paste('from the viewer ✓');");
    EXPECT_TRUE(windowGot("KEY press 118 v")) << window->lines().toStdString();
    run(page, "return zarvo.typeKeys([zarvo.keyCodes.get('F5')]);");
    EXPECT_TRUE(windowGot("CLIPBOARD 17 from the viewer ✓")) << window->lines().toStdString();

    // Shift goes down and the viewer leaves without letting it go: it is let go, and the last viewer
    // gone, the compositor's session goes with it.
    window->clear();  // the holder taps Shift once as it starts
    run(page, "return zarvo.pressKey([zarvo.keyCodes.get('ShiftLeft')]);");
    EXPECT_TRUE(windowGot("KEY press 65505 Shift_L")) << window->lines().toStdString();
    run(page, "zarvo.leave(); return true;");
    EXPECT_TRUE(windowGot("KEY release 65505 Shift_L")) << window->lines().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return device->countInOutput("wayland session let go") >= 1; }, 20s))
        << diagnostics(page);
    EXPECT_TRUE(test::waitUntil([&] { return wayland->screenCastNodes() == 0; }, 20s));
}

TEST_F(WaylandDesktopTest, TheServiceStoppingEndsTheCompositorsSession)
{
    const int page = openViewer("screens=0,1");
    ASSERT_TRUE(screensShowing(page, 2, "960x1080")) << diagnostics(page);
    ASSERT_EQ(wayland->screenCastNodes(), 2);
    device->service().terminate();
    ASSERT_TRUE(device->service().waitForExit(10s)) << device->output().right(5000).toStdString();
    EXPECT_EQ(device->service().exitCode(), 0) << device->output().right(5000).toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return wayland->screenCastNodes() == 0; }, 10s));
    EXPECT_TRUE(sessionOver(page)) << diagnostics(page);
}

// The seat switches to another user's X login: the Wayland session's viewer and compositor session end,
// and the next viewer gets the X desktop.
TEST_F(WaylandDesktopTest, ASwitchToAnXLoginEndsTheCompositorsSessionAndServesTheNewDesktop)
{
    const int before = openViewer("screens=0,1");
    ASSERT_TRUE(screensShowing(before, 2, "960x1080")) << diagnostics(before);
    ASSERT_NO_FATAL_FAILURE(logIn(*stage.userDesktop, "c2"));
    EXPECT_TRUE(sessionOver(before)) << diagnostics(before);
    EXPECT_TRUE(test::waitUntil([&] { return wayland->screenCastNodes() == 0; }, 20s))
        << device->output().right(5000).toStdString();
    const int after = openViewer("screens=0,1");
    EXPECT_TRUE(screensShowing(after, 2, "960x1080")) << diagnostics(after);
    // The X desktop's right monitor is blue; the compositor's would be black.
    EXPECT_TRUE(test::waitUntil([&] {
        const Json right = run(after, "return (await zarvo.takeColours())[zarvo.screenInfo?.find(s => s.screenid === "
                                      "1)?.streamid]?.colour ?? null;");
        return right.is_string() && rtc::test::colourDistance(rtc::test::colourOf(toQString(right)),
                                                              MediaStage::kRightColour) < rtc::test::kSameColour;
    })) << diagnostics(after);
}

// Killed, the compositor leaves a session bus without its interfaces, as KDE Plasma's or a wlroots
// compositor's is.
TEST_F(WaylandDesktopTest, ACompositorThatCannotBeDrivenRefusesTheViewerWithItsReason)
{
    wayland->killCompositor();
    // The service stays online and asks again for each viewer.
    for (int viewer = 0; viewer < 2; ++viewer) {
        const int page = openViewer("screens=0,1");
        EXPECT_TRUE(stage.browser->waitFor(page, "zarvo.status === 'ended by the device'", 40s)) << diagnostics(page);
        EXPECT_TRUE(run(page, "return zarvo.error;").get<std::string>().find("org.gnome.Mutter.RemoteDesktop") !=
                    std::string::npos)
            << diagnostics(page);
    }
    EXPECT_GE(device->countInOutput("wayland session refused"), 2) << device->output().right(5000).toStdString();
}

}  // namespace
}  // namespace zarvo
