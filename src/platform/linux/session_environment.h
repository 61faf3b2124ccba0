#pragma once

#include "session/desktop_session.h"

#include <QProcessEnvironment>
#include <QString>

namespace zarvo {

// The environment of a process the service starts in `session` as its user: `handedOn`, a plain PATH,
// the service's LANG, the session's display (with `xauthority` when there is one), type and id, the
// user's runtime folder and session bus, and in a Wayland session its compositor's socket with Qt's Wayland
// platform. Nothing else of the service's own environment.
QProcessEnvironment sessionEnvironment(const DesktopSession &session, const QProcessEnvironment &handedOn,
                                       const QString &xauthority);

// The compositor's socket in a runtime folder ("wayland-0", the lowest number); empty when there is none.
QString waylandDisplayIn(const QString &runtimePath);

}  // namespace zarvo
