#include "bridge_secrets.h"

#include "bridge_handshake.h"
#include "core/log.h"
#include "core/state_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/rand.h>

#include <stdexcept>

namespace zarvo {

namespace {

constexpr int kSecretBytes = 32;
constexpr qint64 kMaxFileBytes = qint64{64} * 1024;

// One line per grant: boot, pid, start time, uid, key; start times mean nothing after a reboot.
std::optional<BridgeGrant> grantFromLine(const QByteArray &line, const QByteArray &boot)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() != 5 || fields.at(0) != boot)
        return std::nullopt;
    bool pidOk = false;
    bool startOk = false;
    bool uidOk = false;
    BridgeGrant grant{{fields.at(1).toLongLong(&pidOk), fields.at(2).toULongLong(&startOk)},
                      fields.at(3).toUInt(&uidOk),
                      QByteArray::fromHex(fields.at(4))};
    if (!pidOk || !startOk || !uidOk || grant.key.size() != 32)
        return std::nullopt;
    return grant;
}

QByteArray lineOf(const BridgeGrant &grant, const QByteArray &boot)
{
    return boot + ' ' + QByteArray::number(grant.process.pid) + ' ' + QByteArray::number(grant.process.startTime) +
           ' ' + QByteArray::number(grant.uid) + ' ' + grant.key.toHex() + '\n';
}

}  // namespace

BridgeSecrets::BridgeSecrets(QString filePath) : m_filePath(std::move(filePath)) {}

QString BridgeSecrets::defaultPath()
{
    return stateFolder() + QStringLiteral("/bridge-secrets");
}

QString BridgeSecrets::issue()
{
    QByteArray bytes(kSecretBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), kSecretBytes) != 1)
        throw std::runtime_error("no random bytes for the bridge secret");
    return QString::fromLatin1(bytes.toHex());
}

void BridgeSecrets::load()
{
    if (m_grants)
        return;
    m_grants.emplace();
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray boot = bootId();
    for (const QByteArray &line : file.read(kMaxFileBytes).split('\n')) {
        if (const auto grant = grantFromLine(line, boot))
            m_grants->append(*grant);
    }
}

bool BridgeSecrets::bind(const QString &secret, qint64 pid, uint uid)
{
    const auto process = identifyProcess(pid);
    if (!process)
        return false;
    QList<BridgeGrant> grants = liveGrants();
    grants.removeIf([pid](const BridgeGrant &grant) { return grant.process.pid == pid; });
    grants.append({*process, uid, bridgeKey(secret.toLatin1())});
    while (grants.size() > kKept)
        grants.removeFirst();
    m_grants = grants;
    save();
    return true;
}

QList<BridgeGrant> BridgeSecrets::liveGrants()
{
    load();
    const qsizetype before = m_grants->size();
    m_grants->removeIf([](const BridgeGrant &grant) { return !isRunning(grant.process); });
    if (m_grants->size() != before)
        save();
    return *m_grants;
}

// A failed save only costs a UI process its reconnection after a restart of the service; its grant
// still works for this run.
void BridgeSecrets::save() const
{
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    bool saved =
        file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray boot = bootId();
    for (const BridgeGrant &grant : *m_grants)
        saved = saved && file.write(lineOf(grant, boot)) > 0;
    if (!saved || !file.commit())
        insertLog(QStringLiteral("bridge secrets not saved: ") + file.errorString(), {.err = true, .file = true});
}

QString takeBridgeSecretFromEnvironment()
{
    QString secret = qEnvironmentVariable(kBridgeSecretVariable);
    qunsetenv(kBridgeSecretVariable);
    return secret;
}

}  // namespace zarvo
