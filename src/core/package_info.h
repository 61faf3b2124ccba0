#pragma once

#include <QVariantMap>

namespace zarvo {

// appName, packageName, version, buildNumber, buildSignature of this build.
QVariantMap readPackageInfo();

}  // namespace zarvo
