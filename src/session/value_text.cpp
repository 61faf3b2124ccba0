#include "value_text.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace zarvo {

namespace {

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (std::abs(value) < 1e21 && std::trunc(value) == value)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string: return toQString(value);
    case Json::value_t::number_integer: return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case Json::value_t::number_float: return realText(value.get<double>());
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::array: {
        QStringList items;
        for (const Json &item : value)
            items.append(textForm(item));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object: {
        QStringList members;
        for (const auto &[key, member] : value.items())
            members.append(QString::fromStdString(key) + QStringLiteral(": ") + textForm(member));
        return QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    default: return QStringLiteral("null");
    }
}

}  // namespace zarvo
