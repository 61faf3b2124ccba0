#include "holder_protocol.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvo::wayland {

namespace {

const Json &member(const Json &message, const char *name)
{
    if (!message.is_object() || !message.contains(name))
        throw ProtocolError(std::string("no ") + name);
    return message.at(name);
}

qint64 integer(const Json &message, const char *name, qint64 lowest, qint64 highest)
{
    const Json &value = member(message, name);
    if (!value.is_number_integer())
        throw ProtocolError(std::string(name) + " is not an integer");
    // JSON keeps a non-negative integer unsigned, which may not fit a signed one.
    const bool inRange = value.is_number_unsigned() ? highest >= 0 && value.get<quint64>() <= quint64(highest) &&
                                                          value.get<quint64>() >= quint64(std::max<qint64>(lowest, 0))
                                                    : value.get<qint64>() >= lowest && value.get<qint64>() <= highest;
    if (!inRange)
        throw ProtocolError(std::string(name) + " is out of range");
    return value.get<qint64>();
}

double real(const Json &message, const char *name, double lowest, double highest)
{
    const Json &value = member(message, name);
    if (!value.is_number())
        throw ProtocolError(std::string(name) + " is not a number");
    const double result = value.get<double>();
    if (!std::isfinite(result) || result < lowest || result > highest)
        throw ProtocolError(std::string(name) + " is out of range");
    return result;
}

bool flag(const Json &message, const char *name)
{
    const Json &value = member(message, name);
    if (!value.is_boolean())
        throw ProtocolError(std::string(name) + " is not a boolean");
    return value.get<bool>();
}

QString text(const Json &message, const char *name, int longest)
{
    const Json &value = member(message, name);
    // Bytes first: UTF-8 takes at most four of them for a character.
    if (!value.is_string() || value.get_ref<const std::string &>().size() > size_t(longest) * 4)
        throw ProtocolError(std::string(name) + " is not a short text");
    QString result = toQString(value);
    if (result.size() > longest)
        throw ProtocolError(std::string(name) + " is too long");
    return result;
}

std::string typeOf(const Json &message)
{
    const Json &type = member(message, "type");
    if (!type.is_string())
        throw ProtocolError("type is not a text");
    return type.get<std::string>();
}

QString connector(const Json &message)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]{1,%1}$").arg(kMaxConnectorLength));
    QString value = text(message, "connector", kMaxConnectorLength);
    if (!name.match(value).hasMatch())
        throw ProtocolError("connector is not a connector name");
    return value;
}

Json encodeStream(const MonitorStream &stream)
{
    return {{"connector", toStd(stream.connector)},
            {"node", stream.node},
            {"x", stream.geometry.x()},
            {"y", stream.geometry.y()},
            {"width", stream.geometry.width()},
            {"height", stream.geometry.height()}};
}

MonitorStream decodeStream(const Json &stream)
{
    return {.connector = connector(stream),
            .node = quint32(integer(stream, "node", 1, std::numeric_limits<quint32>::max())),
            .geometry = QRect(int(integer(stream, "x", -kMaxLayoutOffset, kMaxLayoutOffset)),
                              int(integer(stream, "y", -kMaxLayoutOffset, kMaxLayoutOffset)),
                              int(integer(stream, "width", 1, kMaxPictureSide)),
                              int(integer(stream, "height", 1, kMaxPictureSide)))};
}

Json encodeStreams(const QList<MonitorStream> &streams)
{
    Json encoded = Json::array();
    for (const MonitorStream &stream : streams)
        encoded.push_back(encodeStream(stream));
    return encoded;
}

// `allowNone`: an empty list (a failed still picture) is fine.
QList<MonitorStream> decodeStreams(const Json &message, bool allowNone)
{
    const Json &streams = member(message, "streams");
    if (!streams.is_array() || (streams.empty() && !allowNone) || streams.size() > size_t(kMaxStreams))
        throw ProtocolError("streams is not a list of 1 to 16 streams");
    QList<MonitorStream> decoded;
    for (const Json &stream : streams)
        decoded.append(decodeStream(stream));
    return decoded;
}

Json encodeSession(const SessionDescription &session)
{
    return {{"type", "ready"},
            {"remoteDesktopVersion", session.remoteDesktopVersion},
            {"screenCastVersion", session.screenCastVersion},
            {"streams", encodeStreams(session.streams)}};
}

SessionDescription decodeSession(const Json &message)
{
    return {.remoteDesktopVersion = int(integer(message, "remoteDesktopVersion", 0, std::numeric_limits<int>::max())),
            .screenCastVersion = int(integer(message, "screenCastVersion", 0, std::numeric_limits<int>::max())),
            .streams = decodeStreams(message, false)};
}

// A reason as the holder's reports carry it: cut to its bound rather than lost.
QString boundedReason(const QString &reason)
{
    return reason.left(kMaxReasonLength);
}

}  // namespace

Json encodeRequest(const HolderRequest &request)
{
    return std::visit(
        [](const auto &value) -> Json {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, PipeWireRemoteRequest>)
                return {{"type", "pipewireRemote"}};
            else if constexpr (std::is_same_v<T, PointerMotion>)
                return {
                    {"type", "pointerMotion"}, {"connector", toStd(value.connector)}, {"x", value.x}, {"y", value.y}};
            else if constexpr (std::is_same_v<T, PointerButton>)
                return {{"type", "pointerButton"}, {"code", value.code}, {"pressed", value.pressed}};
            else if constexpr (std::is_same_v<T, PointerScroll>)
                return {{"type", "pointerScroll"}, {"dx", value.dx}, {"dy", value.dy}, {"finish", value.finish}};
            else if constexpr (std::is_same_v<T, PointerScrollSteps>)
                return {{"type", "pointerScrollSteps"}, {"horizontal", value.horizontal}, {"steps", value.steps}};
            else if constexpr (std::is_same_v<T, KeyboardKey>)
                return {{"type", "keyboardKey"}, {"code", value.code}, {"pressed", value.pressed}};
            else if constexpr (std::is_same_v<T, ClipboardText>)
                return {{"type", "clipboardText"}, {"bytes", value.bytes}};
            else if constexpr (std::is_same_v<T, StillPictureRequest>)
                return {{"type", "stillPicture"}};
            else
                return {{"type", "stillPictureDone"}};
        },
        request);
}

HolderRequest decodeRequest(const Json &message)
{
    const std::string type = typeOf(message);
    if (type == "pipewireRemote")
        return PipeWireRemoteRequest{};
    if (type == "pointerMotion")
        return PointerMotion{.connector = connector(message),
                             .x = real(message, "x", 0, kMaxPictureSide),
                             .y = real(message, "y", 0, kMaxPictureSide)};
    if (type == "pointerButton")
        return PointerButton{.code = int(integer(message, "code", kFirstButtonCode, kLastButtonCode)),
                             .pressed = flag(message, "pressed")};
    if (type == "pointerScroll")
        return PointerScroll{.dx = real(message, "dx", -kMaxScrollDistance, kMaxScrollDistance),
                             .dy = real(message, "dy", -kMaxScrollDistance, kMaxScrollDistance),
                             .finish = flag(message, "finish")};
    if (type == "pointerScrollSteps")
        return PointerScrollSteps{.horizontal = flag(message, "horizontal"),
                                  .steps = int(integer(message, "steps", -kMaxScrollSteps, kMaxScrollSteps))};
    if (type == "keyboardKey")
        return KeyboardKey{.code = int(integer(message, "code", 1, kLastKeyCode)), .pressed = flag(message, "pressed")};
    if (type == "clipboardText")
        return ClipboardText{.bytes = integer(message, "bytes", 0, kMaxClipboardBytes)};
    if (type == "stillPicture")
        return StillPictureRequest{};
    if (type == "stillPictureDone")
        return StillPictureDone{};
    throw ProtocolError("unknown request " + type.substr(0, 40));
}

Json encodeEvent(const HolderEvent &event)
{
    return std::visit(
        [](const auto &value) -> Json {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, SessionReady>)
                return encodeSession(value.session);
            else if constexpr (std::is_same_v<T, SessionEnded>)
                return {{"type", "ended"}, {"reason", toStd(boundedReason(value.reason))}};
            else if constexpr (std::is_same_v<T, PipeWireRemoteReply>)
                return {{"type", "pipewireRemote"}, {"error", toStd(boundedReason(value.error))}};
            else
                return {{"type", "stillPicture"},
                        {"streams", encodeStreams(value.streams)},
                        {"error", toStd(boundedReason(value.error))}};
        },
        event);
}

HolderEvent decodeEvent(const Json &message)
{
    const std::string type = typeOf(message);
    if (type == "ready")
        return SessionReady{decodeSession(message)};
    if (type == "ended")
        return SessionEnded{text(message, "reason", kMaxReasonLength)};
    if (type == "pipewireRemote")
        return PipeWireRemoteReply{text(message, "error", kMaxReasonLength)};
    if (type == "stillPicture")
        return StillPictureReply{decodeStreams(message, true), text(message, "error", kMaxReasonLength)};
    throw ProtocolError("unknown event " + type.substr(0, 40));
}

}  // namespace zarvo::wayland
