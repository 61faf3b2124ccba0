#include "bridge_test.h"

namespace zarvo::test {

QStringList BridgeTest::logMessages()
{
    QStringList messages;
    for (const QString &line : store().logList.get()) {
        QString message = line.mid(line.indexOf(QStringLiteral("]: ")) + 3);
        if (message.startsWith(QStringLiteral("[ERROR] ")))
            message.remove(0, 8);
        messages.prepend(message);
    }
    return messages;
}

int BridgeTest::loggedCount(const QString &message)
{
    return int(logMessages().count(message));
}

bool BridgeTest::loggedContaining(const QString &fragment)
{
    for (const QString &message : logMessages()) {
        if (message.contains(fragment))
            return true;
    }
    return false;
}

QVariantMap BridgeTest::bridgeFields()
{
    const Controller &s = store();
    return {{"breakRemoteRequest", s.breakRemoteRequest.get()},
            {"loginTrigger", s.loginTrigger.get()},
            {"initWsTrigger", s.initWsTrigger.get()},
            {"exitTrigger", s.exitTrigger.get()},
            {"toastText", s.toastText.get()},
            {"socketId", s.socketId.get()},
            {"socketStatus", s.socketStatus.get()},
            {"deskUserUuid", s.deskUserUuid.get()},
            {"deskUserPassword", s.deskUserPassword.get()},
            {"accountHolderUid", s.accountHolderUid.get()},
            {"customTurnServer", s.customTurnServer.get()},
            {"customApiServer", s.customApiServer.get()},
            {"customWssServer", s.customWssServer.get()},
            {"powerBoot", s.powerBoot.get()},
            {"useCustomTurn", s.useCustomTurn.get()},
            {"useCustomApi", s.useCustomApi.get()},
            {"useCustomWss", s.useCustomWss.get()},
            {"showRtcMap", s.showRtcMap.get()}};
}

}  // namespace zarvo::test
