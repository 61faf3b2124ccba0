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

void ExitFlow::onWindowClose()
{
    zarvoPrint(QStringLiteral("onWindowClose"));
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
    m_hideTimer = Clock::instance().callAfter(kHideDelay, [this] { emit hideWindowRequested(); });
}

void ExitFlow::exitApp()
{
    if (std::exchange(m_exiting, true))
        return;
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
