#pragma once

#include "session/desktop_session.h"

#include <QProcessEnvironment>
#include <QString>

namespace zarvo {

// The environment of a process the service starts in `session` as its user: `handedOn`, a plain PATH,
// the service's LANG, the session's display (with `xauthority` when there is one), type and id, the
// user's runtime folder and session bus. Nothing else of the service's own environment.
QProcessEnvironment sessionEnvironment(const DesktopSession &session, const QProcessEnvironment &handedOn,
                                       const QString &xauthority);

}  // namespace zarvo
