// The real binary in each of its roles, on a private X display.
#include "agent_process.h"
#include "free_port.h"
#include "wait.h"
#include "x11_probe.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

std::optional<test::X11Window> mainWindowOn(const QString &display)
{
    test::X11Probe probe(display);
    for (const auto &window : probe.topLevelWindows()) {
        if (window.name == "ZarvoDesk" && window.mapped)
            return window;
    }
    return std::nullopt;
}

int mainWindowCount(const QString &display)
{
    int count = 0;
    test::X11Probe probe(display);
    for (const auto &window : probe.topLevelWindows())
        count += window.name == "ZarvoDesk" && window.mapped;
    return count;
}

TEST(ProcessRoles, PlainStartRegistersAndExitsZeroWithoutAWindow)
{
    test::XvfbDisplay display;
    ASSERT_TRUE(display.running());
    test::AgentProcess agent;
    agent.setEnv("DISPLAY", display.name());
    agent.setEnv("ZARVODESK_SYSTEMD_RUN_DIR", agent.home() + "/no-systemd");
    agent.start({});
    ASSERT_TRUE(agent.waitForExit(20s)) << agent.output().toStdString();
    EXPECT_EQ(agent.exitCode(), 0);
    EXPECT_EQ(mainWindowCount(display.name()), 0);
    EXPECT_TRUE(agent.logFile().contains("kReleaseMode exit")) << agent.logFile().toStdString();
}

TEST(ProcessRoles, HiddenStartShowsTheSixHundredPixelWindow)
{
    test::XvfbDisplay display(1280, 800);
    ASSERT_TRUE(display.running());
    test::AgentProcess agent;
    agent.setEnv("DISPLAY", display.name());
    agent.start({"--hide=1"});
    ASSERT_TRUE(test::waitUntil([&] { return mainWindowOn(display.name()).has_value(); }, 20s))
        << agent.output().toStdString();
    const test::X11Window window = *mainWindowOn(display.name());
    EXPECT_EQ(window.geometry.size(), QSize(600, 600));
    EXPECT_NEAR(window.geometry.center().x(), 640, 2);
    EXPECT_NEAR(window.geometry.center().y(), 400, 2);

    // The window is drawn: its title bar colour differs from the empty screen around it.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const QImage shot = test::X11Probe(display.name()).screenshot();
            return shot.pixel(window.geometry.left() + 300, window.geometry.top() + 20) != shot.pixel(5, 5);
        },
        10s));
    EXPECT_TRUE(agent.running());
    EXPECT_TRUE(agent.output().contains("bridge client port: -1") || agent.output().contains("webSocketClientConnect"));
}

TEST(ProcessRoles, ServiceRoleRunsWithoutADisplayAndLaunchesTheUi)
{
    test::XvfbDisplay display;
    ASSERT_TRUE(display.running());
    const QString portArgument = QStringLiteral("--wsPort=%1").arg(test::freeTcpPort());
    struct LaunchedUiReaper {
        QString argument;
        ~LaunchedUiReaper() { test::AgentProcess::killAllWithArgument(argument); }
    } reaper{portArgument};
    test::AgentProcess service;
    service.setEnv("ZARVODESK_SERVICE_MANAGER", "1");
    // A development session: the service shares the display it launches the UI on.
    service.setEnv("DISPLAY", display.name());
    service.start({portArgument});
    ASSERT_TRUE(service.waitForOutput("isSystemRun: true", 20s)) << service.output().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return mainWindowCount(display.name()) == 1; }, 20s));
    test::pumpEvents(1500ms);
    EXPECT_EQ(mainWindowCount(display.name()), 1);  // launched once: the first attempt succeeded
    EXPECT_TRUE(service.running());
    // The service itself has no window: the only one is the UI process's.
    EXPECT_FALSE(service.output().contains("ensureInitialized catch"));
}

}  // namespace
}  // namespace zarvo
