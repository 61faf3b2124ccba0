// The connect screen and its dialogs used the way a person would: the device's code and password
// with the invitation copied and pasted elsewhere, the viewer in control and its break, and the
// account and password dialogs typed into and submitted with Enter.
#include "agent_window_test.h"

#include <QTest>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::boundsNear;
using test::pixelsNear;

const QColor kReadyGreen(0x2E, 0x9D, 0x4A);
const QColor kDanger(0xE8, 0x6C, 0x62);

class ConnectScreenTest : public test::UiWindowTest {
protected:
    // Where the card's controls sit (window coordinates): its rows have fixed heights.
    static constexpr QPoint kCopy{452, 165};
    static constexpr QPoint kEditAccount{486, 165};
    static constexpr QPoint kEditPassword{486, 256};
    QRect statusArea() const { return area(70, 296, 460, 60); }
    QRect verifyMarkArea() const { return area(160, 112, 340, 26); }

    // Opens a dialog from the card and waits until it dims the window.
    void openDialog(QPoint control, const QString &shot)
    {
        desktop->click(at(control.x(), control.y()));
        ASSERT_TRUE(screenShows(shot, [&](const QImage &image) { return dimmed(image); })) << agentLog();
    }
    bool dialogClosed()
    {
        return test::waitUntil([&] { return !dimmed(desktop->grab()); }, 10s);
    }
    // The frames of `type` the service process received from the window.
    int received(const QString &type)
    {
        return device->countInOutput(QStringLiteral("webSocketHandler message:{\"type\":\"%1\"").arg(type));
    }
};

TEST_F(ConnectScreenTest, ReadyCopyViewerBreakLoginPasswordChangeAndRegistration)
{
    ASSERT_NO_FATAL_FAILURE(start(false, {}));
    window = waitForWindow();
    ASSERT_EQ(window.size(), QSize(600, 600)) << agentLog();
    ASSERT_TRUE(device->waitUntilOnline()) << agentLog();

    // 已准备好连接: the green mark.
    EXPECT_TRUE(screenShows("connect-ready", [&](const QImage &shot) {
        return pixelsNear(shot, statusArea(), kReadyGreen, 30) > 30 && pixelsNear(shot, statusArea(), kDanger, 30) == 0;
    })) << agentLog();

    // The invitation, pasted elsewhere, holds the password in clear although the screen hides it.
    desktop->click(at(kCopy.x(), kCopy.y()));
    const QString invitation = QStringLiteral("邀请您进行远程控制\nZarvoDesk设备码:%1\n连接密码:%2")
                                   .arg(MediaStage::kDeviceCode, MediaStage::kPassword);
    EXPECT_TRUE(test::waitUntil([&] { return desktop->clipboard() == invitation; }))
        << desktop->clipboard().toStdString();

    // A viewer in control while the 主控 tab is shown: the 被控 tab's label gets a red mark; back on it,
    // the viewer's line with the red 断开控制, which ends the session.
    desktop->click(at(300, 571));
    const int page = openViewer("screens=0");
    EXPECT_TRUE(screenShows("viewer-notice", [&](const QImage &shot) {
        return pixelsNear(shot, area(100, 560, 40, 40), QColor(0xE5, 0x39, 0x35), 30) > 20;
    })) << diagnostics(page);
    desktop->click(at(100, 571));
    QRect breakLink;
    ASSERT_TRUE(screenShows("connect-viewer", [&](const QImage &shot) {
        breakLink = boundsNear(shot, statusArea(), kDanger, 30);
        return breakLink.width() > 40 && pixelsNear(shot, statusArea(), kReadyGreen, 30) == 0;
    })) << diagnostics(page);
    desktop->click(breakLink.center());
    EXPECT_TRUE(sessionOver(page)) << diagnostics(page);
    EXPECT_EQ(received("handleWsBreakRemote"), 1) << agentLog();
    EXPECT_TRUE(screenShows("connect-after-break", [&](const QImage &shot) {
        return pixelsNear(shot, statusArea(), kReadyGreen, 30) > 30;
    })) << agentLog();

    // A wrong password: the dialog stays and the card marks the failed check once it is closed.
    openDialog(kEditAccount, "account-dialog");
    desktop->type(MediaStage::kDeviceCode);
    desktop->key("Tab");
    desktop->type("wrong123");
    desktop->key("Return");
    ASSERT_TRUE(test::waitUntil([&] { return device->output().contains("fetchDeskUserLoginfetchDeskUserLogin"); }))
        << agentLog();
    QTest::qWait(300);
    EXPECT_TRUE(dimmed(desktop->grab()));
    desktop->key("Escape");
    ASSERT_TRUE(dialogClosed()) << agentLog();
    EXPECT_TRUE(screenShows("verification-failed", [&](const QImage &shot) {
        return pixelsNear(shot, verifyMarkArea(), kDanger, 30) > 30;
    })) << agentLog();
    EXPECT_EQ(received("handleLogin"), 0);

    // The right one: the dialog closes, the mark goes and the service logs in again.
    openDialog(kEditAccount, "account-dialog-again");
    desktop->type(MediaStage::kDeviceCode);
    desktop->key("Tab");
    desktop->type(MediaStage::kPassword);
    desktop->key("Return");
    ASSERT_TRUE(dialogClosed()) << agentLog();
    EXPECT_TRUE(screenShows("logged-in", [&](const QImage &shot) {
        return pixelsNear(shot, verifyMarkArea(), kDanger, 30) == 0;
    })) << agentLog();
    EXPECT_TRUE(test::waitUntil([&] { return received("handleLogin") == 1; })) << agentLog();
    EXPECT_FALSE(device->output().contains(MediaStage::kPassword)) << agentLog();

    // A new password: the field holds the current one; it is replaced and the service is told.
    openDialog(kEditPassword, "password-dialog");
    desktop->key("ctrl+a");
    desktop->type("newpass9");
    desktop->key("Return");
    ASSERT_TRUE(dialogClosed()) << agentLog();
    EXPECT_TRUE(test::waitUntil([&] { return received("handleUpdatePassword") == 1; })) << agentLog();

    // A new device registered from the 注册 tab (Shift+Tab from the first field reaches it).
    openDialog(kEditAccount, "register-dialog");
    desktop->key("shift+Tab");
    desktop->key("space");
    desktop->key("Tab");
    desktop->type("NEWDEV01");
    desktop->key("Tab");
    desktop->type("regpass1");
    desktop->key("Return");
    ASSERT_TRUE(dialogClosed()) << agentLog();
    EXPECT_TRUE(test::waitUntil([&] { return received("handleLogin") == 2; })) << agentLog();
    EXPECT_TRUE(device->output().contains("NEWDEV01")) << agentLog();
    EXPECT_NE(stage.devserver.adminView().dump().find("NEWDEV01"), std::string::npos);
    EXPECT_FALSE(device->output().contains("newpass9") || device->output().contains("regpass1")) << agentLog();
}

}  // namespace
}  // namespace zarvo
