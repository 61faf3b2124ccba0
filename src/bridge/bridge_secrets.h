#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace zarvo {

// The environment variable that hands a launched UI process its bridge secret. It never appears on a
// command line, which every local user can read.
inline constexpr const char *kBridgeSecretVariable = "ZARVODESK_BRIDGE_TOKEN";

// The secrets the service process has handed to the UI processes it launched: a fresh random one per
// launch. Only their SHA-256 digests are kept, in memory and in a file only this account can read, so
// that a UI process still running when the service restarts can connect again.
class BridgeSecrets {
public:
    explicit BridgeSecrets(QString filePath);

    // $XDG_STATE_HOME/zarvodesk/bridge-secrets
    static QString defaultPath();

    // A fresh secret (64 hexadecimal characters), accepted from now on. The newest kKept stay accepted.
    QString issue();
    // Whether `secret` is one of the accepted ones (compared in constant time).
    bool accepts(QByteArrayView secret) const;

    static constexpr int kKept = 8;

private:
    const QList<QByteArray> &digests() const;
    void save() const;

    QString m_filePath;
    mutable std::optional<QList<QByteArray>> m_digests;  // loaded on first use
};

// Reads the secret this process was launched with and removes it from the environment, so that the
// processes it starts do not inherit it. Empty when there was none.
QString takeBridgeSecretFromEnvironment();

}  // namespace zarvo
