#include "agent_device.h"

#include "core/cache_key.h"
#include "core/preferences.h"
#include "free_port.h"
#include "wait.h"

#include <QFile>

namespace zarvo::test {

using rtc::test::MediaStage;

AgentDevice::AgentDevice(const MediaStage &stage)
    : m_portArgument(QStringLiteral("--wsPort=%1").arg(freeTcpPort()))
{
    Preferences preferences(m_service.home() + QStringLiteral("/config/zarvodesk"));
    run(preferences.write(CacheKey::deskUserUuid, QString::fromLatin1(MediaStage::kDeviceCode)));
    run(preferences.write(CacheKey::deskUserPassword, QString::fromLatin1(MediaStage::kPassword)));

    m_service.setEnv(QStringLiteral("ZARVODESK_SERVICE_MANAGER"), QStringLiteral("1"));
    m_service.setEnv(QStringLiteral("DISPLAY"), stage.xvfb.name());
    m_service.setEnv(QStringLiteral("ZARVODESK_API_BASE_URL"), stage.devserver.apiUrl());
    m_service.setEnv(QStringLiteral("ZARVODESK_SIGNALLING_URL"), stage.devserver.signallingUrl());
    m_service.setEnv(QStringLiteral("ZARVODESK_SIGN_SECRET"), QString::fromLatin1(MediaStage::kSigningSecret));
    m_service.setEnv(QStringLiteral("ZARVODESK_PAYLOAD_KEY"), QString::fromLatin1(MediaStage::kPayloadKey));
    m_service.start({m_portArgument});
}

AgentDevice::~AgentDevice()
{
    m_service.kill();
    // The launched UI process outlives the service that started it.
    AgentProcess::killAllWithArgument(m_portArgument);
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
