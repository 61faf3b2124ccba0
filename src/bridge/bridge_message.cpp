#include "bridge_message.h"

#include "core/masking.h"
#include "core/random_string.h"

#include <string>

namespace zarvo {

namespace {

bool startsLikeJsonContainer(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (text[first] == '{' || text[first] == '[');
}

// Walks a JSON text without building it and stops at the first container nested too deeply; a string
// that holds a JSON text of its own is walked the same way.
class NestingCheck final : public nlohmann::json_sax<Json> {
public:
    bool tooDeep = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool key(string_t &) override { return true; }
    bool string(string_t &value) override
    {
        if (startsLikeJsonContainer(value) && exceeds(value))
            tooDeep = true;
        return !tooDeep;
    }
    bool start_object(std::size_t) override { return enter(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_object() override { return leave(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

    // Text that is not JSON has no nesting to fear: it is never walked as JSON.
    static bool exceeds(const std::string &text)
    {
        NestingCheck check;
        Json::sax_parse(text, &check, Json::input_format_t::json, true);
        return check.tooDeep;
    }

private:
    bool enter()
    {
        tooDeep = ++m_depth > kBridgeMaxNesting;
        return !tooDeep;
    }
    bool leave()
    {
        --m_depth;
        return true;
    }

    int m_depth = 0;
};

Json parseText(const QString &text, const char *what)
{
    if (!withinBridgeNesting(text))
        throw BridgeFormatError(std::string(what) + " is nested deeper than " + std::to_string(kBridgeMaxNesting) + " levels");
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::parse_error &error) {
        // The parser's own message quotes the input, which may hold a password.
        throw BridgeFormatError(std::string(what) + " is not JSON (error at byte " + std::to_string(error.byte) + ")");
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

bool withinBridgeNesting(const QString &text)
{
    return !NestingCheck::exceeds(text.toStdString());
}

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

QString bridgeFrameForLog(const QString &frame)
{
    if (!withinBridgeNesting(frame))
        return QStringLiteral("(a frame of %1 characters nested deeper than %2 levels)").arg(frame.size()).arg(kBridgeMaxNesting);
    return maskCredentials(frame);
}

}  // namespace zarvo
