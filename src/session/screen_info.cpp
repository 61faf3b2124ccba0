#include "screen_info.h"

#include "core/json.h"
#include "session_context.h"

namespace zarvo {

Json handleScreenInfo(const SessionContext &context)
{
    Json records = Json::array();
    for (const auto &[screenId, monitor] : context.display.screenResolutions()) {
        QString streamId;
        for (const rtc::ScreenStream &stream : context.screenStreams) {
            if (!stream.isAudio && stream.screenIndex == screenId && stream.stream)
                streamId = stream.stream->id();
        }
        const QVariantMap size = monitor.value(QStringLiteral("size")).toMap();
        const QVariantMap origin = monitor.value(QStringLiteral("origin")).toMap();
        Json bounds = Json::object();
        bounds["width"] = variantToJson(size.value(QStringLiteral("width")));
        bounds["height"] = variantToJson(size.value(QStringLiteral("height")));
        bounds["x"] = variantToJson(origin.value(QStringLiteral("x")));
        bounds["y"] = variantToJson(origin.value(QStringLiteral("y")));
        Json record = Json::object();
        record["streamid"] = streamId.toStdString();
        record["screenid"] = screenId;
        record["id"] = "windows-pc";
        record["bounds"] = bounds;
        record["scale"] = variantToJson(monitor.value(QStringLiteral("scale")));
        records.push_back(record);
    }
    return records;
}

}  // namespace zarvo
