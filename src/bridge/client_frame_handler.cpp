#include "client_frame_handler.h"

#include "app/process_role.h"
#include "bridge_message.h"
#include "core/async.h"
#include "core/controller.h"
#include "core/log.h"
#include "core/masking.h"
#include "platform/zarvo_simulator_platform.h"

namespace zarvo {

namespace {

Controller &store()
{
    return Controller::instance();
}

QCoro::Task<> scroll(double dx, double dy)
{
    try {
        co_await ZarvoSimulatorPlatform::instance().mouseScroll(dx, dy);
    } catch (const NativeError &error) {
        zarvoPrint(nativeErrorLine(QStringLiteral("mouseScroll"), error));
    }
}

// Only the hidden UI process, in the user's session, injects the wheel.
bool startedHidden()
{
    const QString hide = store().args.get().value(QStringLiteral("hide"), QStringLiteral("-1")).toString();
    return parseArgumentInteger(QStringLiteral("hide"), hide) == 1;
}

void act(const BridgeMessage &message)
{
    const QString &type = message.type;
    if (type == QLatin1String("updateSocketStatus")) {
        store().socketStatus.set(textMember(decodeData(message), "socketStatus"));
    } else if (type == QLatin1String("updateSocketId")) {
        store().socketId.set(textMember(decodeData(message), "socketId"));
    } else if (type == QLatin1String("setShowRtcMap")) {
        store().showRtcMap.set(jsonToVariant(decodeData(message)).toMap());
    } else if (type == QLatin1String("showCustomToast")) {
        store().toastText.set(dataText(message));
    } else if (type == QLatin1String("mouseScroll")) {
        const Json data = decodeData(message);
        const double dx = numberMember(data, "dx");
        const double dy = numberMember(data, "dy");
        if (startedHidden())
            detach(scroll(dx, dy));
    }
}

}  // namespace

void handleBridgeClientFrame(const QString &frame)
{
    insertLog(QStringLiteral("webSocketClientConnect message:") + maskCredentials(frame));
    try {
        act(parseBridgeMessage(frame));
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("webSocketClientConnect catch"));
        insertLog(QString::fromUtf8(error.what()));
    }
}

}  // namespace zarvo
