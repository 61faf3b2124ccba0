#pragma once

#include "x11/x11_display.h"

#include <QCoroTask>
#include <QString>

namespace zarvo {

// Where the desktop this process serves is drawn.
struct SessionDisplayAddress {
    QByteArray name;                    // ":0"
    std::optional<XAuthCookie> cookie;  // none: the usual XAUTHORITY lookup
};

// The display of the desktop session the agent serves, with that session's X authority when the
// process is the root service. Throws NativeError when there is no session it can serve.
QCoro::Task<SessionDisplayAddress> findSessionDisplay();

// The MIT-MAGIC-COOKIE-1 entry for `display` (":0", ":1.0", "unix:0") in the contents of an X
// authority file.
std::optional<XAuthCookie> xauthCookieFrom(const QByteArray &contents, const QByteArray &display);

}  // namespace zarvo
