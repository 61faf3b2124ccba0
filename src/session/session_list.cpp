#include "session_list.h"

#include "bridge/bridge_message.h"
#include "bridge/bridge_server.h"
#include "core/controller.h"
#include "session_context.h"

namespace zarvo {

void handleShowRtcMap(SessionContext &context)
{
    Json sessions = Json::object();
    QVariantMap forStore;
    for (const auto &[key, peer] : context.rtcMap) {
        const QString uuid = peer ? peer->remoteDeskUserUuid() : QString();
        sessions[key.toStdString()] = Json{{"remoteDeskUserUuid", uuid.toStdString()}};
        forStore.insert(key, QVariantMap{{QStringLiteral("remoteDeskUserUuid"), uuid}});
    }
    context.store.showRtcMap.set(forStore);
    sendMessageToAllClients(makeBridgeFrame(QStringLiteral("setShowRtcMap"), dumpCompact(sessions), true));
    emit context.view.refreshRequested();
}

}  // namespace zarvo
