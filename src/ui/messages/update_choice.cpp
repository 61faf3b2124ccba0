#include "update_choice.h"

namespace zarvo {

namespace {

#ifdef Q_OS_WIN
constexpr char kDownloadKey[] = "download_windows_x64_exe";
#else
constexpr char kDownloadKey[] = "download_linux_x64_deb";
#endif

}  // namespace

bool updateDismissable(const QVariantMap &versionInfo)
{
    const QVariant force = versionInfo.value(QStringLiteral("forceUpdate"));
    return !(force.toDouble() == 1.0);
}

QString downloadPage(const QString &website)
{
    QString base = website;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/#/download");
}

QString updateAddress(const QVariantMap &versionInfo, const QString &website)
{
    const QString address =
        versionInfo.value(QStringLiteral("download")).toMap().value(QLatin1String(kDownloadKey)).toString();
    return address.isEmpty() ? downloadPage(website) : address;
}

}  // namespace zarvo
