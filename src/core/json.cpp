#include "json.h"

#include <QVariantList>
#include <QVariantMap>

namespace zarvo {

JsonTooDeep::JsonTooDeep() : std::runtime_error("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels")
{
}

Json parseJson(const std::string &utf8)
{
    const auto limitDepth = [](int depth, Json::parse_event_t, Json &) {
        if (depth > kMaxJsonDepth)
            throw JsonTooDeep();
        return true;
    };
    return Json::parse(utf8, limitDepth);
}

Json parseJsonOrDiscard(const std::string &utf8)
{
    try {
        return parseJson(utf8);
    } catch (const std::exception &) {
        return Json(Json::value_t::discarded);
    }
}

QVariant jsonToVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return {};
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return QVariant::fromValue(value.get<qint64>());
    case Json::value_t::number_unsigned: return QVariant::fromValue(value.get<quint64>());
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return toQString(value);
    case Json::value_t::binary: {
        const auto &bytes = value.get_binary();
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    }
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const auto &item : value)
            list.append(jsonToVariant(item));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), jsonToVariant(it.value()));
        return map;
    }
    }
    return {};
}

Json variantToJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return nullptr;
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QString: return value.toString().toStdString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        Json array = Json::array();
        for (const QVariant &item : value.toList())
            array.push_back(variantToJson(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object[it.key().toStdString()] = variantToJson(it.value());
        return object;
    }
    default: return value.toString().toStdString();
    }
}

}  // namespace zarvo
