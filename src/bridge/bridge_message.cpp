#include "bridge_message.h"

#include "core/random_string.h"

#include <string>

namespace zarvo {

namespace {

Json parseText(const QString &text, const char *what)
{
    try {
        return parseJson(text);
    } catch (const JsonTooDeep &) {
        throw BridgeFormatError(std::string(what) + " is nested deeper than " + std::to_string(kMaxJsonDepth) +
                                " levels");
    } catch (const Json::parse_error &error) {
        // The parser's own message quotes the input, which may hold a password.
        throw BridgeFormatError(std::string(what) + " is not JSON (error at byte " + std::to_string(error.byte) + ")");
    } catch (const Json::out_of_range &) {
        throw BridgeFormatError(std::string(what) + " holds a number too large for a double");
    }
}

const Json &member(const Json &data, const char *name)
{
    const auto found = data.find(name);
    if (found == data.end())
        throw BridgeFormatError(std::string("data has no member ") + name);
    return *found;
}

BridgeFormatError wrongKind(const char *name, const char *expected)
{
    return BridgeFormatError(std::string("data member ") + name + " is not " + expected);
}

}  // namespace

BridgeMessage parseBridgeMessage(const QString &frame)
{
    Json parsed = parseText(frame, "the frame");
    if (!parsed.is_object())
        throw BridgeFormatError("the frame is not a JSON object");
    const auto type = parsed.find("type");
    if (type == parsed.end() || !type->is_string())
        throw BridgeFormatError("the frame has no text member type");
    const auto data = parsed.find("data");
    return {toQString(*type), data == parsed.end() ? Json() : std::move(*data)};
}

QString dataText(const BridgeMessage &message)
{
    if (!message.data.is_string())
        throw BridgeFormatError("data is not a text");
    return toQString(message.data);
}

Json decodeData(const BridgeMessage &message)
{
    Json decoded = parseText(dataText(message), "data");
    if (!decoded.is_object())
        throw BridgeFormatError("data is not a JSON object");
    return decoded;
}

QString textMember(const Json &data, const char *name)
{
    const Json &value = member(data, name);
    if (!value.is_string())
        throw wrongKind(name, "a text");
    return toQString(value);
}

bool boolMember(const Json &data, const char *name)
{
    const Json &value = member(data, name);
    if (!value.is_boolean())
        throw wrongKind(name, "a boolean");
    return value.get<bool>();
}

double numberMember(const Json &data, const char *name)
{
    const Json &value = member(data, name);
    if (!value.is_number())
        throw wrongKind(name, "a number");
    return value.get<double>();
}

QString makeBridgeFrame(const QString &type, const QString &data, bool withId)
{
    Json frame{{"type", toStd(type)}, {"data", toStd(data)}};
    if (withId)
        frame["id"] = toStd(zarvoGetRandomString(8));
    return dumpCompact(frame);
}

}  // namespace zarvo
