// The settings screen used the way a person would: the power-on switch reaching the service's start-up
// type, a custom signalling server typed into its dialog, refused with its reason while malformed, and
// the service process reconnecting to it once saved; a server set with zarvodeskctl while the window runs.
#include "agent_window_test.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::pixelsNear;

const QColor kDanger(0xE8, 0x6C, 0x62);

class SettingsScreenTest : public test::UiWindowTest {
protected:
    // The settings rows are 46 high from y 50; the switches sit at their right end.
    static QPoint switchOfRow(int row) { return {524, 50 + row * 46 + 23}; }
    static constexpr int kPowerBootRow = 4;
    static constexpr int kCustomWssRow = 7;
    static constexpr QPoint kSettingsTab{500, 571};
    QImage switchOf(const QImage &shot, int row) const
    {
        const QPoint centre = switchOfRow(row);
        return shot.copy(area(centre.x() - 24, centre.y() - 12, 48, 24));
    }
    int received(const QString &type)
    {
        return device->countInOutput(QStringLiteral("webSocketHandler message:{\"type\":\"%1\"").arg(type));
    }
};

TEST_F(SettingsScreenTest, PowerOnAndACustomSignallingServerIsCheckedSavedAndReconnectedTo)
{
    ASSERT_NO_FATAL_FAILURE(start(false, {}));
    window = waitForWindow();
    ASSERT_TRUE(device->waitUntilOnline()) << agentLog();
    // The window sent its four settings when the bridge came up.
    ASSERT_TRUE(test::waitUntil([&] { return received("updateCustomWssServer") >= 1; })) << agentLog();
    const int sentBefore = received("updateCustomWssServer");

    desktop->click(at(kSettingsTab.x(), kSettingsTab.y()));
    ASSERT_TRUE(screenShows("settings", [&](const QImage &shot) { return !dimmed(shot); }));

    // Each dialog of the screen, closed with Esc: the log list, the statistics, the message centre
    // (empty: 暂无消息), the API and relay servers.
    for (const auto &[row, shot] :
         {std::pair{0, "log-dialog"}, std::pair{1, "service-dialog"}, std::pair{2, "message-centre-empty"},
          std::pair{6, "api-dialog"}, std::pair{10, "relay-dialog"}}) {
        desktop->click(at(200, 50 + row * 46 + 16));
        EXPECT_TRUE(screenShows(shot, [&](const QImage &image) { return dimmed(image); })) << shot;
        desktop->key("Escape");
        ASSERT_TRUE(test::waitUntil([&] { return !dimmed(desktop->grab()); })) << shot;
    }

    // Power-on: the switch reaches the native side's start-up type. Without systemd that fails: the
    // switch goes back and a toast says so.
    const int powerBootBefore = received("handlePowerBoot");
    const QPoint powerSwitch = switchOfRow(kPowerBootRow);
    const QImage off = switchOf(desktop->grab(), kPowerBootRow);
    desktop->click(at(powerSwitch.x(), powerSwitch.y()));
    EXPECT_TRUE(test::waitUntil([&] { return received("handlePowerBoot") == powerBootBefore + 1; })) << agentLog();
    if (!QFileInfo::exists("/run/systemd/system")) {
        EXPECT_TRUE(test::waitUntil([&] { return device->output().contains("setServiceStartupType-错误"); }))
            << agentLog();
        EXPECT_TRUE(screenShows("power-on-refused", [&](const QImage &shot) {
            // The toast: its dark box in the window's middle.
            return switchOf(shot, kPowerBootRow) == off &&
                   pixelsNear(shot, area(150, 270, 300, 60), QColor(0x4E, 0x4E, 0x4E), 12) > 3000;
        })) << agentLog();
    }

    const QPoint wssSwitch = switchOfRow(kCustomWssRow);
    desktop->click(at(wssSwitch.x(), wssSwitch.y()));
    ASSERT_TRUE(screenShows("wss-dialog", [&](const QImage &shot) { return dimmed(shot); })) << agentLog();
    EXPECT_TRUE(test::waitUntil([&] { return received("updateUseCustomWssSwitched") == 1; })) << agentLog();

    // A malformed address: the reason under the field, the dialog stays, nothing is sent.
    desktop->type("ftp://signal.example");
    desktop->key("Return");
    EXPECT_TRUE(screenShows("wss-dialog-refused", [&](const QImage &shot) {
        return dimmed(shot) && pixelsNear(shot, area(140, 100, 320, 460), kDanger, 30) > 30;
    })) << agentLog();
    EXPECT_EQ(received("updateCustomWssServer"), sentBefore);

    // The local service under another name: saved, sent, and the service reconnects to it.
    QString custom = stage.devserver.signallingUrl();
    custom.replace("127.0.0.1", "localhost");
    desktop->key("ctrl+a");
    desktop->type(custom);
    desktop->key("Return");
    ASSERT_TRUE(test::waitUntil([&] { return !dimmed(desktop->grab()); }, 10s)) << agentLog();
    EXPECT_TRUE(test::waitUntil([&] { return received("updateCustomWssServer") == sentBefore + 1; })) << agentLog();
    EXPECT_TRUE(test::waitUntil([&] { return device->output().contains("===WsClass=== " + custom); }, 20s))
        << agentLog();
    EXPECT_TRUE(screenShows("settings-custom-wss", [&](const QImage &shot) { return !dimmed(shot); }));
}

TEST_F(SettingsScreenTest, AServerSetWithZarvodeskctlTakesEffectInTheRunningWindow)
{
    ASSERT_NO_FATAL_FAILURE(start(false, {}));
    window = waitForWindow();
    ASSERT_TRUE(device->waitUntilOnline()) << agentLog();
    ASSERT_TRUE(test::waitUntil([&] { return received("updateCustomWssServer") >= 1; })) << agentLog();
    const int sentBefore = received("updateCustomWssServer");
    desktop->click(at(kSettingsTab.x(), kSettingsTab.y()));
    QImage before;
    ASSERT_TRUE(screenShows("settings-before-ctl", [&](const QImage &shot) {
        before = shot;
        return !dimmed(shot);
    }));

    // The desktop's user sets the signalling server from a terminal while the window is open.
    QString custom = stage.devserver.signallingUrl();
    custom.replace("127.0.0.1", "localhost");
    stage.userDesktop->outputAsUser(ZARVO_CTL_EXECUTABLE, {"server", "wss", custom});
    QElapsedTimer sinceSaved;
    sinceSaved.start();
    ASSERT_TRUE(test::waitUntil([&] { return received("updateCustomWssServer") > sentBefore; }, 10s)) << agentLog();
    RecordProperty("windowTookTheChangeMs", static_cast<int>(sinceSaved.elapsed()));
    EXPECT_TRUE(screenShows("settings-after-ctl", [&](const QImage &shot) {
        return switchOf(shot, kCustomWssRow) != switchOf(before, kCustomWssRow);
    })) << agentLog();
    EXPECT_TRUE(test::waitUntil([&] { return device->output().contains("===WsClass=== " + custom); }, 20s))
        << agentLog();
}

}  // namespace
}  // namespace zarvo
