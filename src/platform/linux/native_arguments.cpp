#include "native_arguments.h"

#include "platform/native_error.h"

#include <cmath>
#include <limits>

namespace zarvo {

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

NativeError malformed(const QString &name, const QString &expected)
{
    return NativeError(QStringLiteral("argument ") + name + QStringLiteral(" must be ") + expected);
}

}  // namespace

double numberArgument(const QVariantMap &arguments, const QString &name)
{
    const QVariant value = arguments.value(name);
    const double number = value.toDouble();
    if (!isNumber(value) || !std::isfinite(number))
        throw malformed(name, QStringLiteral("a finite number"));
    return number;
}

int integerArgument(const QVariantMap &arguments, const QString &name)
{
    const QVariant value = arguments.value(name);
    const double number = value.toDouble();
    if (!isNumber(value) || !std::isfinite(number) || std::trunc(number) != number ||
        number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throw malformed(name, QStringLiteral("an integer"));
    return int(number);
}

bool booleanArgument(const QVariantMap &arguments, const QString &name)
{
    const QVariant value = arguments.value(name);
    if (value.typeId() != QMetaType::Bool)
        throw malformed(name, QStringLiteral("a boolean"));
    return value.toBool();
}

QString textArgument(const QVariantMap &arguments, const QString &name)
{
    const QVariant value = arguments.value(name);
    if (value.typeId() != QMetaType::QString)
        throw malformed(name, QStringLiteral("a text"));
    return value.toString();
}

}  // namespace zarvo
