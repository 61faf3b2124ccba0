#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zarvo {

// Protects credential values at rest with AES-256-GCM under a random key kept in a file that only the
// account running the process can read (created 0600 on first use).
class CredentialProtector {
public:
    explicit CredentialProtector(QString keyFilePath);

    // "protected:v1:" + Base64(nonce | ciphertext | tag); `context` (the preference key) is bound in.
    QString protect(const QString &plain, const QString &context) const;
    // The clear text, or nothing when the value is damaged or was protected under another key.
    std::optional<QString> unprotect(const QString &stored, const QString &context) const;

    static bool isProtected(const QString &stored);
    // unprotect() under a key read elsewhere (another account's key file); nothing for a key of the
    // wrong size.
    static std::optional<QString> unprotectWith(const QByteArray &key, const QString &stored, const QString &context);

private:
    QByteArray key() const;  // loads or creates the key file; throws std::runtime_error on failure

    QString m_keyFilePath;
    mutable QByteArray m_key;
};

}  // namespace zarvo
