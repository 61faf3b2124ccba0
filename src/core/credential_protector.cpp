#include "credential_protector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace zarvo {

namespace {

constexpr auto kPrefix = "protected:v1:";
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw std::runtime_error("cannot create a cipher context");
    return context;
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

QByteArray createKeyFile(const QString &path)
{
    QByteArray key(kKeySize, Qt::Uninitialized);
    if (RAND_bytes(bytes(key), kKeySize) != 1)
        throw std::runtime_error("no random bytes for the preference key");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(key) != kKeySize || !file.commit())
        throw std::runtime_error("cannot write the preference key file " + path.toStdString());
    return key;
}

// nonce | ciphertext | tag of a protected value
QByteArray sealedBytes(const QString &stored)
{
    return QByteArray::fromBase64(stored.mid(qsizetype(strlen(kPrefix))).toLatin1());
}

}  // namespace

CredentialProtector::CredentialProtector(QString keyFilePath) : m_keyFilePath(std::move(keyFilePath)) {}

bool CredentialProtector::isProtected(const QString &stored)
{
    return stored.startsWith(QLatin1String(kPrefix));
}

QByteArray CredentialProtector::key() const
{
    if (!m_key.isEmpty())
        return m_key;
    QFile file(m_keyFilePath);
    if (file.open(QIODevice::ReadOnly)) {
        m_key = file.readAll();
        if (m_key.size() != kKeySize)
            throw std::runtime_error("the preference key file is damaged: " + m_keyFilePath.toStdString());
    } else {
        m_key = createKeyFile(m_keyFilePath);
    }
    return m_key;
}

QString CredentialProtector::protect(const QString &plain, const QString &context) const
{
    const QByteArray secretKey = key();
    const QByteArray clear = plain.toUtf8();
    const QByteArray aad = context.toUtf8();
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    if (RAND_bytes(bytes(nonce), kNonceSize) != 1)
        throw std::runtime_error("no random bytes for a nonce");

    auto ctx = newContext();
    QByteArray sealed(clear.size() + 16, Qt::Uninitialized);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(secretKey), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(aad), int(aad.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes(sealed), &length, bytes(clear), int(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes(sealed) + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        throw std::runtime_error("cannot protect a preference value");
    sealed.truncate(length + finalLength);
    return QLatin1String(kPrefix) + QString::fromLatin1((nonce + sealed + tag).toBase64());
}

std::optional<QString> CredentialProtector::unprotect(const QString &stored, const QString &context) const
{
    if (!isProtected(stored))
        return stored;
    // A damaged value is refused before the key is loaded (or created).
    if (sealedBytes(stored).size() < kNonceSize + kTagSize)
        return std::nullopt;
    return unprotectWith(key(), stored, context);
}

std::optional<QString> CredentialProtector::unprotectWith(const QByteArray &secretKey, const QString &stored,
                                                          const QString &context)
{
    if (!isProtected(stored))
        return stored;
    const QByteArray raw = sealedBytes(stored);
    if (raw.size() < kNonceSize + kTagSize || secretKey.size() != kKeySize)
        return std::nullopt;
    const QByteArray nonce = raw.left(kNonceSize);
    QByteArray tag = raw.right(kTagSize);
    const QByteArray sealed = raw.mid(kNonceSize, raw.size() - kNonceSize - kTagSize);
    const QByteArray aad = context.toUtf8();

    auto ctx = newContext();
    QByteArray clear(sealed.size() + 16, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(secretKey), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(aad), int(aad.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(clear), &length, bytes(sealed), int(sealed.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(clear) + length, &finalLength) != 1)
        return std::nullopt;
    clear.truncate(length + finalLength);
    return QString::fromUtf8(clear);
}

}  // namespace zarvo
