#pragma once

#include "controller.h"

#include <QString>

namespace zarvo {

// How this program names itself to its servers: the ClientEnv and AppName entries it sends, and its
// version. The servers tell clients apart by these three texts.
inline const QString kClientEnv = QStringLiteral("windows");
inline const QString kAppName = QStringLiteral("zarvo_desk");

// The application version from the store's packageInfo.
inline QString clientAppVersion()
{
    return Controller::instance().packageInfo.value(QStringLiteral("version")).toString();
}

}  // namespace zarvo
