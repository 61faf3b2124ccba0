#include "stream_commands.h"

#include "command_fields.h"
#include "core/async.h"
#include "core/log.h"
#include "rtc/stream_tuning.h"
#include "session_context.h"
#include "stream_target.h"
#include "value_text.h"

#include <optional>
#include <stdexcept>

namespace zarvo {

namespace {

using TextTuning = QCoro::Task<> (*)(rtc::TuningTarget, QString);

// A content hint or degradation preference: a text, or nothing when absent or null.
std::optional<QString> optionalText(const Json &data)
{
    const Json &value = field::of(data, "val");
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw std::invalid_argument("val is not a text");
    return toQString(value);
}

// Prints the label, keeps `val` under `key` in the session parameters and redraws; the value stored.
const Json &storeParameter(SessionContext &context, const char *label, const char *key, const Json &data)
{
    zarvoPrint(QString::fromUtf8(label), dumpCompact(data));
    const Json &value = field::of(data, "val");
    context.rtcParams[key] = value;
    emit context.view.refreshRequested();
    return value;
}

CommandHandler textParameter(SessionContext &context, const char *label, const char *key, TextTuning tuning)
{
    return [&context, label, key, tuning](const Json &data) -> QCoro::Task<> {
        const Json &value = storeParameter(context, label, key, data);
        detach(tuning(tuningTarget(context), textForm(value)));
        co_return;
    };
}

CommandHandler contentHint(const char *label)
{
    return [label](const Json &data) -> QCoro::Task<> {
        zarvoPrint(QString::fromUtf8(label), dumpCompact(data));
        optionalText(data);
        rtc::changeVideoContentHint();
        co_return;
    };
}

QCoro::Task<> changeRtcParamsBatch(SessionContext &context, const Json &data)
{
    insertLog(QStringLiteral("changeRtcParamsBatch"));
    insertLog(textForm(data));
    Json &params = context.rtcParams;
    for (const char *key : {"maxBitrate", "minBitrate", "resolutionRatio", "maxFramerate", "degradationPreference"})
        params[key] = field::of(data, key);
    emit context.view.refreshRequested();
    const Json &preference = params["degradationPreference"];
    if (!preference.is_string() && !preference.is_null())
        throw std::invalid_argument("degradationPreference is not a text");
    detach(rtc::changeRtcParams(tuningTarget(context), preference.is_string() ? toQString(preference) : QString(),
                                textForm(params["resolutionRatio"]), textForm(params["maxBitrate"]),
                                textForm(params["maxFramerate"]), textForm(params["minBitrate"])));
    co_return;
}

}  // namespace

std::map<std::string, CommandHandler> streamCommandHandlers(SessionContext &context)
{
    std::map<std::string, CommandHandler> handlers;
    handlers["changeResolutionRatio"] =
        textParameter(context, "更改分辨率", "resolutionRatio", &rtc::changeResolutionRatio);
    handlers["changeMaxFramerate"] = textParameter(context, "更改帧率", "maxFramerate", &rtc::changeMaxFramerate);
    handlers["changeMaxBitrate"] = textParameter(context, "更改最大码率", "maxBitrate", &rtc::changeMaxBitrate);
    handlers["changeMinBitrate"] = textParameter(context, "更改最小码率", "minBitrate", &rtc::changeMinBitrate);
    handlers["changeRtcParamsBatch"] = [&context](const Json &data) { return changeRtcParamsBatch(context, data); };
    handlers["changeVideoContentHint"] = contentHint("更改视频内容");
    handlers["changeAudioContentHint"] = contentHint("更改音频内容");
    handlers["changeDegradationPreference"] = [&context](const Json &data) -> QCoro::Task<> {
        storeParameter(context, "更改降级模式", "degradationPreference", data);
        detach(rtc::changeDegradationPreference(tuningTarget(context), optionalText(data)));
        co_return;
    };
    return handlers;
}

}  // namespace zarvo
