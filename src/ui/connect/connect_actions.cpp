#include "connect_actions.h"

#include "texts.h"

#include "bridge/bridge_message.h"
#include "core/controller.h"
#include "core/log.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zarvo {

namespace {
constexpr int kToastMs = 1000;
}

QString invitationText(const QString &deviceCode, const QString &password)
{
    return QStringLiteral("邀请您进行远程控制\nZarvoDesk设备码:%1\n连接密码:%2").arg(deviceCode, password);
}

ConnectActions::ConnectActions(Controller &store, std::function<void(const QString &)> send, QObject *parent)
    : QObject(parent), m_store(store), m_send(std::move(send))
{
}

void ConnectActions::copyInvitation()
{
    const QString text = invitationText(m_store.deskUserUuid.get(), m_store.deskUserPassword.get());
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard)
        clipboard->setText(text);
    // The clipboard reports no failure of its own: what it holds now tells.
    if (!clipboard || clipboard->text() != text) {
        zarvoPrint(QStringLiteral("copyInvitation: the clipboard did not take the text"));
        emit toastRequested(texts::text(texts::kCopyFailed), kToastMs);
        return;
    }
    emit toastRequested(texts::text(texts::kCopySucceeded), kToastMs);
}

void ConnectActions::breakRemote(const QString &sender, const QString &remoteDeskUserUuid)
{
    if (m_store.isSystemRun.get())
        return;
    const Json data = {{"remoteDeskUserUuid", remoteDeskUserUuid.toStdString()}, {"sender", sender.toStdString()}};
    m_send(makeBridgeFrame(QStringLiteral("handleWsBreakRemote"), dumpCompact(data)));
}

}  // namespace zarvo
