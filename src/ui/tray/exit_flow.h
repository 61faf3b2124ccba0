#pragma once

#include "core/clock.h"

#include <QObject>

#include <functional>

namespace zarvo {

class Controller;
class Tray;

// Every close request of the window goes through the exit dialog: minimise (the window goes 200 ms
// after the dialog closes) or exit (the tray icon goes, the service process is told "exit", and 500 ms
// later this process runs its own exit sequence through the store's exitTrigger). The window is hidden
// only while the tray icon can bring it back; without one it is minimised by the window manager, so it
// is never lost.
class ExitFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogOpenChanged)
    Q_PROPERTY(bool trayReachable READ trayReachable NOTIFY trayReachableChanged)
    Q_PROPERTY(bool exiting READ exiting NOTIFY exitingChanged)
public:
    static constexpr std::chrono::milliseconds kHideDelay{200};
    static constexpr std::chrono::milliseconds kExitDelay{500};
    enum Option { MinimiseToTray = 0, Exit = 1 };
    Q_ENUM(Option)

    // `send` hands one bridge frame to the service process.
    ExitFlow(Controller &store, std::function<void(const QString &frame)> send, QObject *parent = nullptr);

    // `tray` may be null (no tray in this process).
    void setTray(Tray *tray);
    bool dialogOpen() const { return m_dialogOpen; }
    // Whether the tray icon can bring a hidden window back, as of the last look (the dialog's opening or
    // a change of the icon).
    bool trayReachable() const { return m_trayReachable; }
    bool exiting() const { return m_exiting; }

    Q_INVOKABLE void onWindowClose();
    Q_INVOKABLE void onWindowMinimize();
    Q_INVOKABLE void closeDialog();
    // The dialog's "确定" with the option chosen.
    Q_INVOKABLE void confirm(int option);
    // The exit action: the dialog's exit option and the tray's "退出".
    Q_INVOKABLE void exitApp();

signals:
    void dialogOpenChanged();
    void trayReachableChanged();
    void exitingChanged();
    // Hide the window (the tray icon brings it back).
    void hideWindowRequested();
    // Minimise the window through the window manager (no tray icon to bring a hidden one back).
    void minimiseWindowRequested();

private:
    void setDialogOpen(bool open);
    void lookAtTray();

    Controller &m_store;
    std::function<void(const QString &)> m_send;
    Tray *m_tray = nullptr;
    bool m_dialogOpen = false;
    bool m_trayReachable = false;
    bool m_exiting = false;
    Timer m_hideTimer;
    Timer m_exitTimer;
};

}  // namespace zarvo
