#pragma once

#include "process_identity.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zarvo {

// The environment variable that hands a launched UI process its bridge secret. It is set in that
// process's environment only, never in the service's own or on a command line, which every local user
// can read.
inline constexpr const char *kBridgeSecretVariable = "ZARVODESK_BRIDGE_TOKEN";

// A UI process's right to the bridge: the process the secret was handed to (the UI itself, or the
// launcher that runs it as the session's user), the user of the desktop session it was launched into,
// and the key made from the secret.
struct BridgeGrant {
    ProcessIdentity process;
    uint uid = 0;
    QByteArray key;
};

// The secrets the service handed to the UI processes it launched. A secret counts only once it is
// bound to the process it went to, and only while that very process runs (pid and start time). Only
// the keys are kept, in memory and in a file only this account can read, so that a UI process still
// running when the service restarts can connect again, and no other.
class BridgeSecrets {
public:
    explicit BridgeSecrets(QString filePath);

    // $XDG_STATE_HOME/zarvodesk/bridge-secrets
    static QString defaultPath();

    // A fresh secret (64 hexadecimal characters) for a UI process about to start.
    static QString issue();
    // `secret` went to process `pid`, launched into the desktop session of user `uid`. It replaces
    // whatever that process held before. False when the process is already gone.
    bool bind(const QString &secret, qint64 pid, uint uid);
    // The grants whose processes still run; the others are forgotten.
    QList<BridgeGrant> liveGrants();

    // More live grants than this: the oldest go.
    static constexpr int kKept = 16;

private:
    void load();
    void save() const;

    QString m_filePath;
    std::optional<QList<BridgeGrant>> m_grants;  // loaded on first use
};

// Reads the secret this process was launched with and removes it from the environment, so that the
// processes it starts do not inherit it. Empty when there was none.
QString takeBridgeSecretFromEnvironment();

}  // namespace zarvo
