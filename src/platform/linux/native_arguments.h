#pragma once

#include <QVariantMap>

namespace zarvo {

// The named arguments of a native call. A missing or malformed one is a NativeError naming it.
double numberArgument(const QVariantMap &arguments, const QString &name);  // finite
int integerArgument(const QVariantMap &arguments, const QString &name);
bool booleanArgument(const QVariantMap &arguments, const QString &name);
QString textArgument(const QVariantMap &arguments, const QString &name);

}  // namespace zarvo
