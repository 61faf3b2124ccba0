#pragma once

#include "logind_stand_in.h"
#include "platform/linux/session/desktop_session.h"

namespace zarvo {

// A Wayland login as the desktop session tracker would describe it to the service.
inline DesktopSession servedSession(const test::LoginSession &login, const QString &home)
{
    return {.id = login.id,
            .user = login.user,
            .uid = login.uid,
            .home = home,
            .display = login.display,
            .type = login.type,
            .runtimePath = login.runtimePath,
            .remote = false};
}

}  // namespace zarvo
