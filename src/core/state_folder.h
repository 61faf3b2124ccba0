#pragma once

#include <QString>

namespace zarvo {

// The agent's state folder: $XDG_STATE_HOME/zarvodesk, by default ~/.local/state/zarvodesk (the home
// from the account database when HOME is not set, as for a service). The log, the service status and
// the bridge secrets live there.
QString stateFolder();

}  // namespace zarvo
