#include "bridge/bridge_message.h"
#include "core/controller.h"
#include "messages/update_choice.h"
#include "test_environment.h"
#include "tray/exit_flow.h"
#include "tray/tray.h"

#include <QSignalSpy>

#include <optional>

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

TEST_F(TrayTest, WithoutAHostOneChainTriesEveryTwoSecondsForAMinuteAndAHostThatComesLateGetsTheIcon)
{
    // The full budget without a host: one try every 2 s, never more timers than one, so the tries last
    // the minute the budget is meant for.
    Tray lonely([] { return false; });
    lonely.initialize();
    EXPECT_FALSE(lonely.trayReady());
    for (int second = 2; second <= 20; second += 2) {
        advance(2s);
        EXPECT_EQ(logLines("[tray] tryReconnect 剩余次数: "), second / 2 + 1) << second << " s";
        EXPECT_EQ(clock().pendingCalls(), 1) << second << " s";
    }
    advance(40s);
    EXPECT_EQ(logLines("[tray] tryReconnect 剩余次数: "), Tray::kRetryBudget);
    EXPECT_EQ(logLines("[tray] tryReconnect 重连次数已用完"), 1);
    EXPECT_EQ(clock().pendingCalls(), 0);
    advance(1min);
    EXPECT_EQ(logLines("[tray] catch"), Tray::kRetryBudget + 1);

    // A panel that starts 50 s after the window: its icon comes at the next tick and the chain stops.
    Tray::setRetryBudget(Tray::kRetryBudget);
    bool host = false;
    Tray late([&host] { return host; });
    QSignalSpy ready(&late, &Tray::readyChanged);
    late.initialize();
    advance(50s);
    host = true;
    advance(2s);
    EXPECT_TRUE(late.trayReady());
    EXPECT_TRUE(late.reachable());
    EXPECT_EQ(ready.count(), 1);
    advance(2s);
    EXPECT_EQ(clock().pendingCalls(), 0);
    EXPECT_EQ(logLines("[tray] initSystemTray OK"), 1);
    host = false;  // the panel went away: the icon is no way back any more
    EXPECT_FALSE(late.reachable());

    Tray::setRetryBudget(0);
    Tray spent([] { return false; });
    spent.initialize();
    EXPECT_EQ(logLines("[tray] tryReconnect 重连次数已用完"), 2);
    EXPECT_EQ(clock().pendingCalls(), 0);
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

TEST_F(ExitFlowTest, MinimisingHidesTheWindowOnlyWhileTheTrayCanBringItBackAndTellsNoOne)
{
    // Without a tray icon a hidden window would be lost for good: the window manager minimises it.
    struct Case {
        const char *desktop;
        std::optional<bool> host;  // no tray at all, or a tray whose host is there or not
        bool hidden;
    };
    for (const Case &test : {Case{"no tray", std::nullopt, false}, Case{"tray without a host", false, false},
                             Case{"tray with a host", true, true}}) {
        bool host = test.host.value_or(false);
        Tray tray([&host] { return host; });
        if (test.host) {
            tray.initialize();
            flow.setTray(&tray);
        }
        QSignalSpy hides(&flow, &ExitFlow::hideWindowRequested);
        QSignalSpy minimises(&flow, &ExitFlow::minimiseWindowRequested);
        flow.onWindowClose();
        EXPECT_EQ(flow.trayReachable(), test.hidden) << test.desktop;
        flow.confirm(ExitFlow::MinimiseToTray);
        EXPECT_FALSE(flow.dialogOpen()) << test.desktop;
        advance(199ms);
        EXPECT_EQ(hides.count() + minimises.count(), 0) << test.desktop;
        advance(1ms);
        EXPECT_EQ(hides.count(), test.hidden ? 1 : 0) << test.desktop;
        EXPECT_EQ(minimises.count(), test.hidden ? 0 : 1) << test.desktop;
        flow.setTray(nullptr);
    }
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(Controller::instance().exitTrigger.get(), "");
}

TEST_F(ExitFlowTest, APanelThatGoesAwayAfterTheIconWasMadeMakesTheNextMinimiseAWindowManagerOne)
{
    bool host = true;
    Tray tray([&host] { return host; });
    tray.initialize();
    flow.setTray(&tray);
    EXPECT_TRUE(flow.trayReachable());
    host = false;
    QSignalSpy minimises(&flow, &ExitFlow::minimiseWindowRequested);
    flow.onWindowClose();
    EXPECT_FALSE(flow.trayReachable());
    flow.confirm(ExitFlow::MinimiseToTray);
    advance(200ms);
    EXPECT_EQ(minimises.count(), 1);
    flow.setTray(nullptr);
}

TEST_F(ExitFlowTest, ExitRemovesTheTrayTellsTheServiceAndTriggersTheExit500MsLater)
{
    Tray tray([] { return true; });
    tray.initialize();
    flow.setTray(&tray);
    flow.onWindowClose();
    QSignalSpy ending(&flow, &ExitFlow::exitingChanged);
    flow.confirm(ExitFlow::Exit);
    EXPECT_TRUE(flow.exiting());  // the dialog shows that it is ending
    EXPECT_EQ(ending.count(), 1);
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
