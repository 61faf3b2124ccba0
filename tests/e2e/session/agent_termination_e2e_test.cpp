// systemd stops the service with SIGTERM.
#include "agent_session_fixture.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QProcess>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

constexpr char kVirtualDisplay[] = "ZARVO-VIRTUAL-0";

class AgentTerminationTest : public test::AgentSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(expectMachineReady());
        // The right monitor gives its area back: the screen shows it and no monitor claims it, which is
        // the room virtual displays are made in.
        ASSERT_EQ(QProcess::execute("xrandr", {"-display", stage.displayName(), "--delmonitor", "ZARVO-1"}), 0);
        ASSERT_NO_FATAL_FAILURE(logIn(*stage.userDesktop, "c1"));
        ASSERT_NO_FATAL_FAILURE(startDevice());
    }

    // The monitors as the desktop's user's own programs see them.
    QString monitors() const { return stage.userDesktop->outputAsUser("xrandr", {"--listmonitors"}); }
};

TEST_F(AgentTerminationTest, EndsSessionsRemovesVirtualDisplaysAndExitsWithItsUi)
{
    ASSERT_TRUE(test::waitUntil([&] { return soleUiProcessOn(*stage.userDesktop) != 0; }, 20s)) << uiProcessesSeen();
    const int page = openViewer("screens=0");
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    stage.browser->eval(page, "return zarvo.send('changeParsecVddDisplay', {val: 1});");
    ASSERT_TRUE(test::waitUntil([&] { return monitors().contains(kVirtualDisplay); }, 10s))
        << monitors().toStdString() << device->output().right(5000).toStdString();

    QElapsedTimer stopping;
    stopping.start();
    device->service().terminate();
    ASSERT_TRUE(device->service().waitForExit(5s)) << device->output().right(5000).toStdString();
    RecordProperty("exitMs", QString::number(stopping.elapsed()).toStdString());
    EXPECT_TRUE(device->service().exitedNormally());
    EXPECT_EQ(device->service().exitCode(), 0) << device->output().right(5000).toStdString();
    EXPECT_TRUE(device->output().contains("exit sequence: done")) << device->output().right(5000).toStdString();

    EXPECT_FALSE(monitors().contains(kVirtualDisplay)) << monitors().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return device->uiProcesses().isEmpty(); })) << uiProcessesSeen();
    EXPECT_TRUE(sessionOver(page)) << diagnostics(page);
}

}  // namespace
}  // namespace zarvo
