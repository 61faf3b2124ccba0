// The window as the person at the desktop sees it, for the end-to-end tests: the UI process launched by
// the service into the user's login, with or without a tray host. Screenshots go to the build's
// test-artifacts/ui folder; the checks look at regions of them (colours of known parts), never at whole
// pictures.
#pragma once

#include "agent_session_fixture.h"
#include "desktop_driver.h"
#include "user_process.h"
#include "wait.h"

#include <QDir>
#include <QProcess>

namespace zarvo::test {

using namespace std::chrono_literals;

inline const QColor kGold(0xFF, 0xD7, 0x00);
inline constexpr char kTitle[] = "ZarvoDesk";

class UiWindowTest : public AgentSessionTest {
protected:
    // Each test starts the machine its own way (start()).
    void SetUp() override {}
    // Starts the window manager (as the desktop's user) and the tray host when asked, hands the local
    // service `settings`, logs in and starts the service without waiting for it to go online: the first
    // screens are short.
    void start(bool trayHost, const Json &settings, bool windowManager = false)
    {
        ASSERT_NO_FATAL_FAILURE(expectMachineReady());
        desktop = std::make_unique<DesktopDriver>(stage.userDesktop->display());
        if (windowManager) {
            startAsUser(manager, stage.userDesktop->user(), stage.userDesktop->environment(), "openbox",
                        {"--sm-disable"});
            ASSERT_TRUE(waitUntil([&] { return desktop->windowManagerRuns(); }, 10s))
                << manager.readAll().toStdString();
            desktop->lowerUnmanagedWindows();
        }
        if (trayHost) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("DISPLAY", desktop->display());
            tray.setProcessEnvironment(environment);
            tray.start("trayer", {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "40",
                                  "--heighttype", "pixel", "--height", "32", "--expand", "false"});
            // trayer's panel: the icons sit in it from its top left corner.
            ASSERT_TRUE(waitUntil([&] { return !(trayPanel = desktop->windowOfInstance("panel")).isEmpty(); }, 10s));
        }
        if (!settings.empty())
            ASSERT_EQ(stage.devserver.adminPost("settings", settings)["code"], 200);
        ASSERT_NO_FATAL_FAILURE(logIn(*stage.userDesktop, "c1"));
        device = std::make_unique<AgentDevice>(bus, stage);
    }
    void TearDown() override
    {
        AgentSessionTest::TearDown();
        for (QProcess *helper : {&tray, &manager}) {
            if (helper->state() != QProcess::NotRunning) {
                helper->terminate();
                helper->waitForFinished(3000);
            }
        }
    }

    // The window's area on the screen, once it shows.
    QRect waitForWindow()
    {
        QRect shown;
        waitUntil([&] { return !(shown = desktop->visibleWindow(kTitle)).isEmpty(); }, 30s);
        return shown;
    }
    // A point of the window (window coordinates) on the screen.
    QPoint at(int x, int y) const { return window.topLeft() + QPoint(x, y); }
    QRect area(int x, int y, int width, int height) const { return {at(x, y), QSize(width, height)}; }
    // Grabs the screen until `condition` holds for a picture; saves that picture as `name`.png, cropped to
    // `region` (the window by default).
    bool screenShows(const QString &name, const std::function<bool(const QImage &)> &condition,
                     std::chrono::milliseconds timeout = 15s, QRect region = {})
    {
        QImage shot;
        // Only what is saved is read: a whole screen takes long enough to miss a short toast.
        const QRect read = region.isEmpty() ? window : region;
        const bool shown = waitUntil([&] { return condition(shot = desktop->grab(read)); }, timeout);
        save(shot, name, region);
        return shown;
    }
    // Saves `shot` as `name`.png, cropped to `region` (the window by default).
    void save(const QImage &shot, const QString &name, QRect region = {}) const
    {
        const QString folder = QStringLiteral(ZARVO_UI_ARTIFACTS);
        QDir().mkpath(folder);
        if (region.isEmpty())
            region = window.isEmpty() ? shot.rect() : window;
        shot.copy(region).save(folder + "/" + name + ".png");
    }
    // A dialog dims the window below the title bar, never the title bar itself.
    bool dimmed(const QImage &shot) const
    {
        return brightness(shot, area(4, 300, 16, 16)) < 170 && brightness(shot, area(240, 4, 120, 8)) > 240;
    }
    // The exit dialog's 确定 is the one gold button in the window's middle.
    QRect confirmButton(const QImage &shot) const { return boundsNear(shot, area(140, 100, 320, 460), kGold, 6); }
    // A dialog's card: the one white left in the dimmed window.
    QRect dialogCard(const QImage &shot) const { return boundsNear(shot, area(0, 40, 600, 560), Qt::white, 0); }
    // The middle of the exit dialog's option `index` (0 minimise, 1 exit): the card's padding and title
    // come first, then rows 36 high, 10 apart.
    QPoint exitOption(const QImage &shot, int index) const
    {
        return dialogCard(shot).topLeft() + QPoint(80, 16 + 24 + 12 + 18 + index * 46);
    }
    std::string agentLog() { return device->output().right(8000).toStdString(); }

    std::unique_ptr<DesktopDriver> desktop;
    QProcess tray;
    QProcess manager;
    QRect trayPanel;
    QRect window;
};

}  // namespace zarvo::test
