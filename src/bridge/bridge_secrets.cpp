#include "bridge_secrets.h"

#include "core/log.h"
#include "core/state_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace zarvo {

namespace {

QByteArray digestOf(QByteArrayView secret)
{
    return QCryptographicHash::hash(secret, QCryptographicHash::Sha256);
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("no random bytes for the bridge secret");
    return bytes;
}

}  // namespace

BridgeSecrets::BridgeSecrets(QString filePath) : m_filePath(std::move(filePath)) {}

QString BridgeSecrets::defaultPath()
{
    return stateFolder() + QStringLiteral("/bridge-secrets");
}

const QList<QByteArray> &BridgeSecrets::digests() const
{
    if (!m_digests) {
        m_digests.emplace();
        QFile file(m_filePath);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QByteArray digest = QByteArray::fromHex(line.trimmed());
                if (digest.size() == 32)
                    m_digests->append(digest);
            }
        }
    }
    return *m_digests;
}

QString BridgeSecrets::issue()
{
    const QByteArray secret = randomBytes(32).toHex();
    digests();
    m_digests->append(digestOf(secret));
    while (m_digests->size() > kKept)
        m_digests->removeFirst();
    save();
    return QString::fromLatin1(secret);
}

bool BridgeSecrets::accepts(QByteArrayView secret) const
{
    if (secret.isEmpty())
        return false;
    const QByteArray presented = digestOf(secret);
    bool accepted = false;
    for (const QByteArray &digest : digests())
        accepted |= CRYPTO_memcmp(digest.constData(), presented.constData(), size_t(presented.size())) == 0;
    return accepted;
}

// A failed save only costs a UI process its reconnection after a restart of the service; the secret
// still works for this run.
void BridgeSecrets::save() const
{
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    bool saved =
        file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QByteArray &digest : *m_digests)
        saved = saved && file.write(digest.toHex() + '\n') > 0;
    if (!saved || !file.commit())
        insertLog(QStringLiteral("bridge secrets not saved: ") + file.errorString(), {.err = true, .file = true});
}

QString takeBridgeSecretFromEnvironment()
{
    const QString secret = qEnvironmentVariable(kBridgeSecretVariable);
    qunsetenv(kBridgeSecretVariable);
    return secret;
}

}  // namespace zarvo
