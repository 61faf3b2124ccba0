#pragma once

#include "core/clock.h"

#include <QObject>

#include <functional>

namespace zarvo {

class Controller;
class Tray;

// Every close request of the window goes through the exit dialog: minimise to the tray (the window
// hides 200 ms after the dialog closes) or exit (the tray icon goes, the service process is told
// "exit", and 500 ms later this process runs its own exit sequence through the store's exitTrigger).
class ExitFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogOpenChanged)
public:
    static constexpr std::chrono::milliseconds kHideDelay{200};
    static constexpr std::chrono::milliseconds kExitDelay{500};
    enum Option { MinimiseToTray = 0, Exit = 1 };

    // `send` hands one bridge frame to the service process; `tray` may be null (no tray in this process).
    ExitFlow(Controller &store, std::function<void(const QString &frame)> send, QObject *parent = nullptr);

    void setTray(Tray *tray) { m_tray = tray; }
    bool dialogOpen() const { return m_dialogOpen; }

    Q_INVOKABLE void onWindowClose();
    Q_INVOKABLE void onWindowMinimize();
    Q_INVOKABLE void closeDialog();
    // The dialog's "确定" with the option chosen.
    Q_INVOKABLE void confirm(int option);
    // The exit action: the dialog's exit option and the tray's "退出".
    Q_INVOKABLE void exitApp();

signals:
    void dialogOpenChanged();
    void hideWindowRequested();

private:
    void setDialogOpen(bool open);

    Controller &m_store;
    std::function<void(const QString &)> m_send;
    Tray *m_tray = nullptr;
    bool m_dialogOpen = false;
    bool m_exiting = false;
    Timer m_hideTimer;
    Timer m_exitTimer;
};

}  // namespace zarvo
