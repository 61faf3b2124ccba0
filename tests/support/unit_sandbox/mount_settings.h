#pragma once

#include "unit_settings.h"

namespace zarvo::test::sandbox {

// Gives this process the mount and host name namespaces that the unit's ProtectSystem=,
// ProtectKernelTunables=, ProtectKernelModules=, ProtectKernelLogs=, ProtectControlGroups=,
// PrivateDevices=, BindPaths= and ProtectHostname= settings make, as systemd makes them (read-only and
// inaccessible paths, a /dev of pseudo devices). Mounts the machine makes later do not reach it: this
// machine's mounts are private. Throws std::runtime_error on a failed step.
void applyMountSettings(const UnitSettings &settings);

}  // namespace zarvo::test::sandbox
