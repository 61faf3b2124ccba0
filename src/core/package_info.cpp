#include "package_info.h"

#include "core/build_defaults.h"

namespace zarvo {

QVariantMap readPackageInfo()
{
    return {{"appName", QStringLiteral("ZarvoDesk")},
            {"packageName", QStringLiteral("zarvodesk")},
            {"version", QStringLiteral(ZARVO_VERSION)},
            {"buildNumber", QStringLiteral("1")},
            {"buildSignature", QString()}};
}

}  // namespace zarvo
