#include "agent_device.h"

#include "core/json.h"
#include "free_port.h"
#include "wait.h"

#include <QFile>
#include <QUuid>

namespace zarvo::test {

namespace {

using rtc::test::MediaStage;

// The PATH systemd gives a service.
constexpr char kServicePath[] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

// The unit's confinement as systemd applies it, by zarvo_unit_sandbox; LeakSanitizer's check at the
// end stops the threads with ptrace, which the unit's system call filter leaves out.
QStringList confinedAsTheUnit()
{
    QStringList arguments{QStringLiteral(ZARVO_SERVICE_UNIT_TEMPLATE)};
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    arguments.append(QStringLiteral("--also-allow=ptrace"));
#endif
#endif
    return arguments + QStringList{QStringLiteral("--"), AgentProcess::executable()};
}

}  // namespace

AgentDevice::AgentDevice(const SystemBus &bus, const MediaStage &stage, const Json &extraSettings,
                         const QProcessEnvironment &diagnostics)
    : m_portArgument(QStringLiteral("--wsPort=%1").arg(freeTcpPort())),
      m_service(QStringLiteral(ZARVO_UNIT_SANDBOX_EXECUTABLE))
{
    m_service.clearEnvironment();
    m_service.setEnv(QStringLiteral("PATH"), QString::fromLatin1(kServicePath));
    // systemd's id of this run of the unit: 128 random bits as hex digits.
    m_service.setEnv(QStringLiteral("INVOCATION_ID"), QUuid::createUuid().toString(QUuid::Id128));
    m_service.setEnv(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    m_service.setEnv(QStringLiteral("ZARVODESK_DEPLOYMENT_FILE"), writeDeploymentFile(stage, extraSettings));
    m_service.setEnv(QStringLiteral("ZARVODESK_ICE_ADDRESSES"), QStringLiteral("127.0.0.1"));
    for (const QString &name : diagnostics.keys())
        m_service.setEnv(name, diagnostics.value(name));
    m_service.start(confinedAsTheUnit() + QStringList{m_portArgument});
}

AgentDevice::~AgentDevice()
{
    m_service.kill();
    // The launched UI process outlives the service that started it.
    AgentProcess::killAllWithArgument(m_portArgument);
}

QString AgentDevice::writeDeploymentFile(const MediaStage &stage, const Json &extraSettings)
{
    QString path = m_deployment.path() + QStringLiteral("/deployment.json");
    QFile file(path);
    // Root's alone, as /etc/zarvodesk/deployment.json is: the UI process gets the settings from the service.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    // The local service plays the API host: its UDP side channel and its picture storage too.
    Json settings{{"apiBaseUrl", stage.devserver.apiUrl().toStdString()},
                  {"signallingUrl", stage.devserver.signallingUrl().toStdString()},
                  {"apiHost", "127.0.0.1"},
                  {"udpPort", std::to_string(stage.devserver.udpPort())},
                  {"imageCdnHost", stage.devserver.cdnHost().toStdString()},
                  {"extraCaFile", stage.devserver.caFile().toStdString()},
                  {"signSecret", MediaStage::kSigningSecret},
                  {"payloadKey", MediaStage::kPayloadKey}};
    settings.update(extraSettings);
    file.write(QByteArray::fromStdString(settings.dump()));
    return path;
}

qint64 AgentDevice::residentKiB() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_service.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

bool AgentDevice::waitUntilOnline(std::chrono::milliseconds timeout)
{
    return waitUntil([this] { return output().contains(QStringLiteral("===joinResult===")); }, timeout);
}

}  // namespace zarvo::test
