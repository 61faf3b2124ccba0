#pragma once

#include "x11_display.h"

#include <QCoroTask>
#include <QString>

namespace zarvo {

// Where the desktop this process serves is drawn.
struct SessionDisplayAddress {
    QByteArray name;                    // ":0"
    std::optional<XAuthCookie> cookie;  // none: the usual XAUTHORITY lookup
};

// The process's own DISPLAY; for the service, which has none, the active local graphical session's
// display with that session's X authority. Throws NativeError when there is no such session.
QCoro::Task<SessionDisplayAddress> findSessionDisplay();

// The MIT-MAGIC-COOKIE-1 entry for `display` (":0", ":1.0", "unix:0") in an X authority file.
std::optional<XAuthCookie> readXAuthCookie(const QString &file, const QByteArray &display);

}  // namespace zarvo
