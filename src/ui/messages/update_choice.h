#pragma once

#include <QString>
#include <QVariantMap>

namespace zarvo {

// The update dialog can be dismissed unless the server forces the update.
bool updateDismissable(const QVariantMap &versionInfo);
// Where "立即更新" leads: this platform's download in the version record, else the web site's download page.
QString updateAddress(const QVariantMap &versionInfo, const QString &website);
// The product web site's download page.
QString downloadPage(const QString &website);

}  // namespace zarvo
