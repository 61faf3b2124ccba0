#include "exit_flow.h"

#include "tray.h"

#include "bridge/bridge_message.h"
#include "core/controller.h"
#include "core/log.h"

namespace zarvo {

ExitFlow::ExitFlow(Controller &store, std::function<void(const QString &)> send, QObject *parent)
    : QObject(parent), m_store(store), m_send(std::move(send))
{
}

void ExitFlow::setTray(Tray *tray)
{
    if (m_tray)
        disconnect(m_tray, nullptr, this, nullptr);
    m_tray = tray;
    if (m_tray)
        connect(m_tray, &Tray::readyChanged, this, &ExitFlow::lookAtTray);
    lookAtTray();
}

void ExitFlow::lookAtTray()
{
    const bool reachable = m_tray && m_tray->reachable();
    if (std::exchange(m_trayReachable, reachable) != reachable)
        emit trayReachableChanged();
}

void ExitFlow::onWindowClose()
{
    zarvoPrint(QStringLiteral("onWindowClose"));
    // A panel may have come or gone since the icon was made: the dialog offers what works now.
    lookAtTray();
    setDialogOpen(true);
}

void ExitFlow::onWindowMinimize()
{
    zarvoPrint(QStringLiteral("onWindowMinimizeonWindowMinimize"));
}

void ExitFlow::closeDialog()
{
    setDialogOpen(false);
}

void ExitFlow::confirm(int option)
{
    if (option == Exit) {
        exitApp();
        return;
    }
    closeDialog();
    lookAtTray();
    m_hideTimer = Clock::instance().callAfter(kHideDelay, [this] {
        if (m_trayReachable)
            emit hideWindowRequested();
        else
            emit minimiseWindowRequested();
    });
}

void ExitFlow::exitApp()
{
    if (m_exiting)
        return;
    m_exiting = true;
    emit exitingChanged();
    if (m_tray)
        m_tray->destroy();
    m_send(makeBridgeFrame(QStringLiteral("exit"), QString()));
    m_exitTimer = Clock::instance().callAfter(kExitDelay, [this] { m_store.exitTrigger.set(QStringLiteral("1")); });
}

void ExitFlow::setDialogOpen(bool open)
{
    if (open == m_dialogOpen)
        return;
    m_dialogOpen = open;
    emit dialogOpenChanged();
}

}  // namespace zarvo
