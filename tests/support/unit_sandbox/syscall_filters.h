#pragma once

#include "unit_settings.h"

#include <string>
#include <vector>

namespace zarvo::test::sandbox {

// Loads the seccomp filters of the unit's SystemCallFilter= (with SystemCallErrorNumber= and the calls
// that the Protect… settings take away), SystemCallArchitectures=, RestrictAddressFamilies=,
// RestrictNamespaces=, LockPersonality=, RestrictRealtime= and RestrictSUIDSGID=, each as systemd builds
// it; `alsoAllowed` calls pass the first filter too. Groups ("@system-service") are expanded by
// systemd-analyze, so that they hold what this machine's systemd puts in them. Throws
// std::runtime_error on a failed step.
void loadSyscallFilters(const UnitSettings &settings, const std::vector<std::string> &alsoAllowed);

}  // namespace zarvo::test::sandbox
