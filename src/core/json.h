#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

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

// Parses a JSON text; throws nlohmann::json::exception on malformed input.
inline Json parseJson(const QString &text)
{
    return Json::parse(text.toStdString());
}

// Conversions between wire JSON and the variants the store and QML use. Integers stay integers and
// reals stay reals both ways.
QVariant jsonToVariant(const Json &value);
Json variantToJson(const QVariant &value);

}  // namespace zarvo
