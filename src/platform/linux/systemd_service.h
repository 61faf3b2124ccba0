#pragma once

#include <QString>

namespace zarvo {

inline constexpr char kServiceUnitName[] = "zarvodesk.service";

// True when systemd manages this machine (it creates /run/systemd/system at boot;
// ZARVODESK_SYSTEMD_RUN_DIR names another folder to look for).
bool systemdIsRunning();

// The unit that starts `executable` as root at power-on with the bridge port: the template the Debian
// package installs as well (packaging/zarvodesk.service.in), compiled in.
QString serviceUnitText(const QString &executable, quint16 wsPort);

}  // namespace zarvo
