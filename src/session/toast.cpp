#include "toast.h"

#include "bridge/bridge_message.h"
#include "bridge/bridge_server.h"
#include "core/json.h"
#include "core/random_string.h"
#include "session_context.h"

namespace zarvo {

void showToastEverywhere(SessionView &view, const QString &text, int durationMs)
{
    Json toast = Json::object();
    toast["str"] = text.toStdString();
    toast["duration"] = durationMs;
    toast["id"] = zarvoGetRandomString(8).toStdString();
    sendMessageToAllClients(makeBridgeFrame(QStringLiteral("showCustomToast"), dumpCompact(toast), true));
    emit view.toastRequested(text, durationMs);
}

}  // namespace zarvo
