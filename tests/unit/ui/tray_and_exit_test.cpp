#include "bridge/bridge_message.h"
#include "core/controller.h"
#include "messages/update_choice.h"
#include "test_environment.h"
#include "tray/exit_flow.h"
#include "tray/tray.h"

#include <QSignalSpy>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class TrayTest : public test::AgentTest {
protected:
    TrayTest() { Tray::setRetryBudget(Tray::kRetryBudget); }
    int logLines(const QString &fragment) const
    {
        return int(std::count_if(Controller::instance().logList.get().cbegin(),
                                 Controller::instance().logList.get().cend(),
                                 [&](const QString &line) { return line.contains(fragment); }));
    }
};

TEST_F(TrayTest, AWorkingTrayLogsOneRetryLineAndItsTimerStopsAtTheFirstTick)
{
    Tray tray([] { return true; });
    tray.initialize();
    EXPECT_TRUE(tray.trayReady());
    EXPECT_EQ(logLines("[tray] tryReconnect 剩余次数: "), 1);
    EXPECT_EQ(logLines(QStringLiteral("[tray] tryReconnect 剩余次数: %1").arg(Tray::kRetryBudget - 1)), 1);
    for (const char *step : {"[tray] initSystemTray OK", "[tray] buildFrom OK", "[tray] setContextMenu OK"})
        EXPECT_EQ(logLines(step), 1) << step;
    advance(2s);
    EXPECT_EQ(clock().pendingCalls(), 0);
    advance(1min);
    EXPECT_EQ(logLines("[tray] tryReconnect"), 1);
}

TEST_F(TrayTest, WithoutAHostItRetriesEveryTwoSecondsUntilTheBudgetIsSpentOrAHostComes)
{
    bool host = false;
    Tray::setRetryBudget(3);
    Tray tray([&host] { return host; });
    tray.initialize();
    EXPECT_FALSE(tray.trayReady());
    EXPECT_EQ(logLines("[tray] catch"), 1);
    advance(2s);
    EXPECT_EQ(logLines("[tray] tryReconnect 剩余次数: "), 2);
    host = true;
    advance(2s);  // both timers tick: the first attempt succeeds, the second timer sees it ready
    EXPECT_TRUE(tray.trayReady());
    advance(2s);
    EXPECT_EQ(clock().pendingCalls(), 0);
    EXPECT_EQ(logLines("[tray] initSystemTray OK"), 1);

    Tray::setRetryBudget(0);
    Tray spent([] { return false; });
    spent.initialize();
    EXPECT_EQ(logLines("[tray] tryReconnect 重连次数已用完"), 1);
    EXPECT_EQ(clock().pendingCalls(), 0);

    // A host that never comes: the tries end with the budget, no timer is left ticking.
    Tray::setRetryBudget(5);
    const int failedBefore = logLines("[tray] catch");
    Tray lonely([] { return false; });
    lonely.initialize();
    advance(1min);
    EXPECT_EQ(clock().pendingCalls(), 0);
    EXPECT_LE(logLines("[tray] catch") - failedBefore, 5);
}

class ExitFlowTest : public test::AgentTest {
protected:
    QStringList sent;
    ExitFlow flow{Controller::instance(), [this](const QString &frame) { sent.append(frame); }};
};

TEST_F(ExitFlowTest, ASecondCloseRequestOpensNothingNew)
{
    QSignalSpy opened(&flow, &ExitFlow::dialogOpenChanged);
    flow.onWindowClose();
    flow.onWindowClose();
    EXPECT_TRUE(flow.dialogOpen());
    EXPECT_EQ(opened.count(), 1);
    flow.closeDialog();
    flow.onWindowClose();
    EXPECT_EQ(opened.count(), 3);
}

TEST_F(ExitFlowTest, MinimisingHidesTheWindow200MsAfterTheDialogClosesAndTellsNoOne)
{
    QSignalSpy hides(&flow, &ExitFlow::hideWindowRequested);
    flow.onWindowClose();
    flow.confirm(ExitFlow::MinimiseToTray);
    EXPECT_FALSE(flow.dialogOpen());
    advance(199ms);
    EXPECT_EQ(hides.count(), 0);
    advance(1ms);
    EXPECT_EQ(hides.count(), 1);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(Controller::instance().exitTrigger.get(), "");
}

TEST_F(ExitFlowTest, ExitRemovesTheTrayTellsTheServiceAndTriggersTheExit500MsLater)
{
    Tray tray([] { return true; });
    tray.initialize();
    flow.setTray(&tray);
    flow.onWindowClose();
    flow.confirm(ExitFlow::Exit);
    EXPECT_FALSE(tray.iconShown());
    ASSERT_EQ(sent.size(), 1);
    const BridgeMessage frame = parseBridgeMessage(sent[0]);
    EXPECT_EQ(frame.type, "exit");
    EXPECT_EQ(dataText(frame), "");
    advance(499ms);
    EXPECT_EQ(Controller::instance().exitTrigger.get(), "");
    advance(1ms);
    EXPECT_EQ(Controller::instance().exitTrigger.get(), "1");
    flow.exitApp();  // the tray's 退出 after the dialog's: nothing more is sent
    EXPECT_EQ(sent.size(), 1);
}

TEST(UpdateChoiceTest, AForcedUpdateCannotBeDismissedAndTheAddressFallsBackToTheDownloadPage)
{
    for (const QVariant &force : {QVariant(1), QVariant(1.0), QVariant("1")})
        EXPECT_FALSE(updateDismissable({{"forceUpdate", force}})) << force.toString().toStdString();
    for (const QVariant &force : {QVariant(0), QVariant(-1), QVariant()})
        EXPECT_TRUE(updateDismissable({{"forceUpdate", force}}));

    const QString site = "https://zarvo.example/";
    EXPECT_EQ(updateAddress({}, site), "https://zarvo.example/#/download");
    EXPECT_EQ(updateAddress({{"download", QVariantMap{{"download_linux_x64_deb", ""}}}}, site),
              "https://zarvo.example/#/download");
    EXPECT_EQ(updateAddress({{"download", QVariantMap{{"download_linux_x64_deb", "https://cdn.example/z.deb"}}}}, site),
              "https://cdn.example/z.deb");
}

}  // namespace
}  // namespace zarvo
