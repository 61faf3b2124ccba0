#pragma once

#include "bridge_secrets.h"

#include <QCoroTask>
#include <QString>

namespace zarvo {

// Launches the UI process through the native side with a fresh bridge secret in its environment: the
// secret is put into this process's environment (which the launcher passes on) for the time of the
// launch only.
QCoro::Task<bool> launchAppWithBridgeSecret(BridgeSecrets &secrets, const QString &wsPort);

}  // namespace zarvo
