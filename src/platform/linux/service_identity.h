#pragma once

#include <QProcessEnvironment>

namespace zarvo {

// Set by the local run scripts to start the service role the way the service manager would.
inline constexpr char kServiceManagerVariable[] = "ZARVODESK_SERVICE_MANAGER";

// True for the system service: root started by systemd (which sets INVOCATION_ID for its units), or any
// process started with ZARVODESK_SERVICE_MANAGER=1 by the local scripts.
bool runsAsSystemService();

// The environment a process launched from the service gets: this one without the service markers, so
// that the child never takes the service role.
QProcessEnvironment environmentForChildren();

}  // namespace zarvo
