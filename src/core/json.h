#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace zarvo {

// The one JSON type of every wire format: keeps member order and tells 0 from 0.0.
using Json = nlohmann::ordered_json;

inline QString toQString(const Json &text)
{
    return QString::fromStdString(text.get<std::string>());
}

inline std::string toStd(const QString &text)
{
    return text.toStdString();
}

// Compact JSON text with non-ASCII written as it is; invalid UTF-8 is replaced, never thrown.
inline QString dumpCompact(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Deeper nesting of arrays and objects than any message of ours uses. Everything that walks a value
// (printing, masking, the conversions below) recurses, so outside text is refused beyond it while it is
// parsed, before anything walks it.
inline constexpr int kMaxJsonDepth = 64;

class JsonTooDeep : public std::runtime_error {
public:
    JsonTooDeep();
};

// Parses a JSON text; throws nlohmann::json::exception on malformed input and JsonTooDeep past
// kMaxJsonDepth.
Json parseJson(const std::string &utf8);
inline Json parseJson(const QString &text)
{
    return parseJson(text.toStdString());
}
// The same without throwing: a discarded value (is_discarded()) for malformed or too deep text.
Json parseJsonOrDiscard(const std::string &utf8);

// Conversions between wire JSON and the variants the store and QML use. Integers stay integers and
// reals stay reals both ways.
QVariant jsonToVariant(const Json &value);
Json variantToJson(const QVariant &value);

}  // namespace zarvo
