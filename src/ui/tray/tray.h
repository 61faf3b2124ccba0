#pragma once

#include "core/clock.h"

#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace zarvo {

// The notification-area icon of the UI process with its menu ("打开主界面", "退出"). Without a tray
// host the attempt fails and one chain of tries follows, one every 2 s, each taking one from the
// process-wide budget, so a panel that starts up to a minute after the window still gets the icon. The
// chain stops at the first tick that finds the icon made, or when the budget is spent.
class Tray : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryBudget = 30;
    static constexpr std::chrono::milliseconds kRetryPeriod{2000};
    static constexpr char kIconPath[] = ":/ZarvoDesk/assets/icon.svg";

    // `hostAvailable` tells whether a tray host runs (Qt's own check by default).
    explicit Tray(std::function<bool()> hostAvailable = {}, QObject *parent = nullptr);
    ~Tray() override;

    void initialize();
    // Removes the icon; nothing comes back until initialize().
    void destroy();
    bool trayReady() const { return m_trayReady; }
    bool iconShown() const { return bool(m_icon); }
    // Whether the user can bring the window back from the tray now: the icon is made and a host shows it.
    bool reachable() const { return m_trayReady && m_hostAvailable(); }

    static int retryBudget();
    static void setRetryBudget(int budget);

signals:
    void showWindowRequested();
    void exitRequested();
    void readyChanged();

private:
    // One attempt: a try taken from the budget, then the icon.
    void attempt();
    void tryReconnect();
    void createIcon();
    void setReady(bool ready);
    void onActivated(int reason);

    std::function<bool()> m_hostAvailable;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    Timer m_retryTimer;
    bool m_trayReady = false;
};

}  // namespace zarvo
