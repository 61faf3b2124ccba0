#pragma once

#include "core/clock.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace zarvo {

// The notification-area icon of the UI process with its menu ("打开主界面", "退出"). Without a tray
// host the attempt fails and is tried again every 2 s while the process-wide retry budget lasts (each
// try starts a timer of its own), so a panel that starts after the window still gets the icon; once the
// budget is spent every timer stops.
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

    static int retryBudget();
    static void setRetryBudget(int budget);

signals:
    void showWindowRequested();
    void exitRequested();

private:
    void tryReconnect();
    void createIcon();
    void onActivated(int reason);

    std::function<bool()> m_hostAvailable;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    std::vector<Timer> m_retryTimers;
    bool m_trayReady = false;
};

}  // namespace zarvo
