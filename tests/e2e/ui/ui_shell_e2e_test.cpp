// The window's shell: the advertisement, the home screen with its banners and tabs, the tray and the
// exit flow, with and without a tray host.
#include "agent_window_test.h"
#include "wait.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::boundsNear;
using test::brightness;
using test::pixelsNear;

using test::kGold;
using test::kTitle;

const QColor kBannerGold(0xFF, 0xF6, 0xCC);
const QColor kLinkBlue(0x16, 0x77, 0xFF);
constexpr char kOneTrayTry[] = "[tray] tryReconnect 剩余次数: ";

Json notificationsAndMessages()
{
    return Json::array({
        {{"id", 1},
         {"type", "notification"},
         {"title", "维护通知"},
         {"content", R"(<p>今晚维护，详情见 <a href="ftp://files.zarvo.example/notice.txt">公告</a></p>)"},
         {"closable", 0},
         {"show_date", "2026-12-15"},
         {"priority", 2}},
        {{"id", 2},
         {"type", "message"},
         {"title", "欢迎"},
         {"content", "<p>欢迎使用 ZarvoDesk</p>"},
         {"show_date", "2026-12-14"},
         {"priority", 1}},
    });
}

Json advertisements()
{
    return Json::array({
        {{"id", 11},
         {"field_b", "ad-fullscreen"},
         {"field_c", "http://127.0.0.1:1/missing.png"},
         {"field_e", "新版本"},
         {"field_f", "browser"},
         {"field_g", "https://zarvo.example/"},
         {"field_h", "3"}},
        {{"id", 12},
         {"field_b", "ad-home"},
         {"field_c", "http://127.0.0.1:1/missing.png"},
         {"field_e", "教程"},
         {"field_f", "webview"},
         {"field_g", "https://zarvo.example/"}},
    });
}

class UiShellTest : public test::UiWindowTest {};

TEST_F(UiShellTest, WithATrayHostAdvertisementHomeDialogsTrayAndExitThroughTheTray)
{
    ASSERT_NO_FATAL_FAILURE(start(true, {{"adConfig", advertisements()},
                                         {"globalMessages", notificationsAndMessages()},
                                         {"versionConfig",
                                          {{"version", "99.0.0"},
                                           {"force", 0},
                                           {"update_content", "<p>更快的画面</p>"},
                                           {"update_date", "2026-12-01"}}}}));
    window = waitForWindow();
    ASSERT_EQ(window.size(), QSize(600, 600)) << agentLog();

    // The advertisement: the skip label with its countdown over the picture's fallback text.
    EXPECT_TRUE(screenShows("advertisement", [&](const QImage &shot) {
        return brightness(shot, area(530, 70, 40, 2)) < 110 && pixelsNear(shot, area(524, 50, 60, 24), kGold, 40) > 0;
    })) << agentLog();

    // Home: the update dialog first, the title bar left uncovered; the message centre waits for it.
    ASSERT_TRUE(screenShows("update-dialog", [&](const QImage &shot) { return dimmed(shot); })) << agentLog();
    desktop->click(at(8, 400));
    ASSERT_TRUE(screenShows("message-centre", [&](const QImage &shot) {
        return dimmed(shot) && confirmButton(shot).isEmpty();  // no 立即更新 under or around it
    })) << agentLog();
    desktop->click(at(8, 400));
    ASSERT_TRUE(screenShows("home-banners", [&](const QImage &shot) {
        return !dimmed(shot) && pixelsNear(shot, area(0, 34, 600, 80), kBannerGold, 4) > 2000;
    })) << agentLog();

    // A banner link the browser cannot take: the tip dialog, and the click recorded.
    const QImage home = desktop->grab();
    const QRect link = boundsNear(home, area(0, 34, 600, 80), kLinkBlue, 30);
    ASSERT_FALSE(link.isEmpty());
    desktop->click(link.center());
    EXPECT_TRUE(screenShows("tip-dialog", [&](const QImage &shot) { return dimmed(shot); })) << agentLog();
    EXPECT_TRUE(
        test::waitUntil([&] { return stage.devserver.adminView().dump().find("维护通知") != std::string::npos; }));
    desktop->click(at(8, 400));

    // The 主控 tab and its tutorial.
    desktop->click(at(300, 571));
    QRect tutorialLink;
    ASSERT_TRUE(test::waitUntil([&] {
        const QImage shot = desktop->grab();
        tutorialLink = boundsNear(shot, area(0, 120, 600, 420), kLinkBlue, 30);
        return !dimmed(shot) && !tutorialLink.isEmpty();
    }));
    desktop->click(tutorialLink.center());
    EXPECT_TRUE(screenShows("tutorial", [&](const QImage &shot) {
        return dimmed(shot) && pixelsNear(shot, area(140, 100, 320, 460), kLinkBlue, 30) > 0;
    }));
    desktop->click(at(8, 400));

    // The settings tab, then close → the exit dialog → minimise to the tray: the window hides.
    ASSERT_TRUE(device->waitUntilOnline()) << agentLog();
    desktop->click(at(500, 571));
    EXPECT_TRUE(screenShows("home-settings", [&](const QImage &shot) { return !dimmed(shot); }));
    // Its foot: the version row with 有新版本 (the server offers 99.0.0).
    const QImage top = desktop->grab(window);
    desktop->xdotool({"mousemove", "--sync", QString::number(at(300, 300).x()), QString::number(at(300, 300).y())});
    for (int notch = 0; notch < 10; ++notch)
        desktop->xdotool({"click", "5"});
    EXPECT_TRUE(screenShows("home-settings-foot", [&](const QImage &shot) {
        return shot.copy(area(0, 200, 600, 100)) != top.copy(area(0, 200, 600, 100)) &&
               pixelsNear(shot, area(300, 40, 300, 500), kGold, 6) > 200;
    }));
    desktop->click(at(600 - 15 - 15, 17));
    QRect confirm;
    ASSERT_TRUE(screenShows("exit-dialog", [&](const QImage &shot) {
        confirm = confirmButton(shot);
        return dimmed(shot) && confirm.width() > 200;
    })) << agentLog();
    desktop->click(confirm.center());
    ASSERT_TRUE(test::waitUntil([&] { return desktop->visibleWindow(kTitle).isEmpty(); }, 10s)) << agentLog();

    // Back through the tray menu's 打开主界面.
    const QPoint trayIcon = trayPanel.topLeft() + QPoint(12, 16);
    desktop->click(trayIcon, 3);
    EXPECT_TRUE(screenShows(
        "tray-menu",
        [&](const QImage &shot) { return brightness(shot, QRect(trayIcon + QPoint(4, 10), QSize(60, 30))) > 200; }, 5s,
        QRect(trayPanel.topLeft(), QSize(300, 160))));
    desktop->key("Down");
    desktop->key("Return");
    ASSERT_TRUE(test::waitUntil([&] { return !desktop->visibleWindow(kTitle).isEmpty(); }, 10s)) << agentLog();
    EXPECT_EQ(device->countInOutput(kOneTrayTry), 1) << agentLog();

    // 退出 in the tray menu ends both processes with 0.
    desktop->click(trayIcon, 3);
    QTest::qWait(500);
    desktop->key("Up");
    desktop->key("Return");
    ASSERT_TRUE(device->service().waitForExit(15s)) << agentLog();
    EXPECT_EQ(device->service().exitCode(), 0) << agentLog();
    EXPECT_TRUE(test::waitUntil([&] { return device->uiProcesses().isEmpty(); }));
    EXPECT_FALSE(device->output().contains("UI process ended (exit code") &&
                 !device->output().contains("UI process ended (exit code 0)"))
        << agentLog();
}

TEST_F(UiShellTest, WithoutATrayHostLaunchScreenHomeAndExitThroughTheDialog)
{
    ASSERT_NO_FATAL_FAILURE(start(false, {}));
    window = waitForWindow();
    ASSERT_EQ(window.size(), QSize(600, 600)) << agentLog();

    // The launch screen: its band with the gold icon at the foot.
    EXPECT_TRUE(screenShows(
        "launch", [&](const QImage &shot) { return pixelsNear(shot, area(0, 490, 600, 110), kGold, 6) > 1500; }, 3s))
        << agentLog();
    EXPECT_TRUE(screenShows("home", [&](const QImage &shot) {
        return pixelsNear(shot, area(0, 490, 600, 110), kGold, 6) < 100 && !dimmed(shot);
    })) << agentLog();
    EXPECT_TRUE(test::waitUntil([&] { return device->output().contains("[tray] catch"); })) << agentLog();

    // Close → the exit dialog, which says there is no tray → 确定: minimised, never hidden. Without a
    // window manager nothing minimises it, so it stays in view.
    ASSERT_TRUE(device->waitUntilOnline()) << agentLog();
    desktop->click(at(600 - 15 - 15, 17));
    QRect confirm;
    ASSERT_TRUE(screenShows("exit-dialog-without-tray", [&](const QImage &shot) {
        confirm = confirmButton(shot);
        return dimmed(shot) && confirm.width() > 200;
    })) << agentLog();
    desktop->click(confirm.center());
    EXPECT_TRUE(screenShows("minimised-without-window-manager", [&](const QImage &shot) { return !dimmed(shot); }))
        << agentLog();
    test::pumpEvents(500ms);
    EXPECT_FALSE(desktop->visibleWindow(kTitle).isEmpty()) << agentLog();

    // Close → 退出ZarvoDesk → 确定: the dialog shows that it is ending, then both processes end.
    desktop->click(at(600 - 15 - 15, 17));
    QImage dialog;
    ASSERT_TRUE(screenShows("exit-dialog-exit-chosen", [&](const QImage &shot) {
        confirm = confirmButton(shot);
        dialog = shot;
        return dimmed(shot) && confirm.width() > 200;
    })) << agentLog();
    desktop->click(exitOption(dialog, 1));
    QTest::qWait(300);
    desktop->click(confirm.center());
    // Ending (until the process goes): the options give way to a note, the button turns the darker gold
    // of a busy one. Only the window is read, to catch it in time.
    QImage ending;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            ending = desktop->grab(window);
            return dimmed(ending) && pixelsNear(ending, area(140, 100, 320, 460), QColor(0xD4, 0xA8, 0x00), 6) > 5000;
        },
        3s))
        << agentLog();
    save(ending, "exit-dialog-ending");
    ASSERT_TRUE(device->service().waitForExit(15s)) << agentLog();
    EXPECT_EQ(device->service().exitCode(), 0) << agentLog();
    EXPECT_TRUE(test::waitUntil([&] { return device->uiProcesses().isEmpty(); }));
    EXPECT_FALSE(device->output().contains("UI process ended (exit code") &&
                 !device->output().contains("UI process ended (exit code 0)"))
        << agentLog();
}

// Stock GNOME has no tray: minimising must leave the window somewhere the user can find it, and starting
// the program again must bring it back.
TEST_F(UiShellTest, WithAWindowManagerButNoTrayTheWindowIsMinimisedAndASecondStartBringsItBack)
{
    ASSERT_NO_FATAL_FAILURE(start(false, {}, true));
    window = waitForWindow();
    ASSERT_EQ(window.size(), QSize(600, 600)) << agentLog();
    ASSERT_TRUE(device->waitUntilOnline()) << agentLog();
    ASSERT_TRUE(screenShows("home-with-window-manager", [&](const QImage &shot) {
        return pixelsNear(shot, area(0, 490, 600, 110), kGold, 6) < 100 && !dimmed(shot) &&
               pixelsNear(shot, area(0, 0, 600, 34), Qt::white, 0) > 10000;
    })) << agentLog();

    desktop->click(at(600 - 15 - 15, 17));
    QRect confirm;
    ASSERT_TRUE(screenShows("exit-dialog-with-window-manager", [&](const QImage &shot) {
        confirm = confirmButton(shot);
        return dimmed(shot) && confirm.width() > 200;
    })) << agentLog();
    desktop->click(confirm.center());
    // The window manager has it (iconic): out of view, the process on.
    ASSERT_TRUE(test::waitUntil([&] { return desktop->visibleWindow(kTitle).isEmpty(); }, 10s)) << agentLog();
    EXPECT_EQ(device->uiProcesses().size(), 1);

    // The user starts ZarvoDesk again, as the desktop's launcher would.
    const QString secondStart = stage.userDesktop->outputAsUser(test::AgentProcess::executable(), {});
    EXPECT_TRUE(secondStart.contains("the running window was brought forward")) << secondStart.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop->visibleWindow(kTitle).isEmpty(); }, 10s)) << agentLog();
    window = desktop->visibleWindow(kTitle);
    EXPECT_TRUE(screenShows("back-after-second-start", [&](const QImage &shot) {
        return !dimmed(shot) && pixelsNear(shot, area(0, 0, 600, 34), Qt::white, 0) > 10000;
    })) << agentLog();
    EXPECT_EQ(device->uiProcesses().size(), 1);
}

}  // namespace
}  // namespace zarvo
