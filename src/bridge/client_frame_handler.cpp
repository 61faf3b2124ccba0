#include "client_frame_handler.h"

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

void act(const BridgeMessage &message, const InjectsScroll &injectsScroll)
{
    const QString &type = message.type;
    if (type == QLatin1String("updateSocketStatus")) {
        store().socketStatus.set(textMember(decodeData(message), "socketStatus"));
    } else if (type == QLatin1String("updateSocketId")) {
        store().socketId.set(textMember(decodeData(message), "socketId"));
    } else if (type == QLatin1String("setShowRtcMap")) {
        store().showRtcMap.set(jsonToVariant(decodeData(message)).toMap());
    } else if (type == QLatin1String("powerBootResult")) {
        store().powerBootResult.set(dataText(message));
    } else if (type == QLatin1String("showCustomToast")) {
        store().toastText.set(dataText(message));
    } else if (type == QLatin1String("mouseScroll")) {
        const Json data = decodeData(message);
        const double dx = numberMember(data, "dx");
        const double dy = numberMember(data, "dy");
        if (injectsScroll && injectsScroll())
            detach(scroll(dx, dy));
    }
}

}  // namespace

void handleBridgeClientFrame(const QString &frame, const InjectsScroll &injectsScroll)
{
    insertLog(QStringLiteral("webSocketClientConnect message:") + maskCredentials(frame));
    try {
        act(parseBridgeMessage(frame), injectsScroll);
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("webSocketClientConnect catch"));
        insertLog(QString::fromUtf8(error.what()));
    }
}

}  // namespace zarvo
