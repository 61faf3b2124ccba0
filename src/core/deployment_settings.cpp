#include "deployment_settings.h"

#include "core/build_defaults.h"

#include "json.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace zarvo {

namespace {

std::unique_ptr<DeploymentSettings> &instanceHolder()
{
    static std::unique_ptr<DeploymentSettings> holder;
    return holder;
}

Json readDeploymentFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    Json parsed = Json::parse(file.readAll().toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

}  // namespace

// One setting: its member in the deployment file and its environment variable.
struct DeploymentSettings::Source {
    const char *fileKey;
    const char *envName;
    QString DeploymentSettings::*member;
};

const std::array<DeploymentSettings::Source, 14> &DeploymentSettings::sources()
{
    static const std::array<Source, 14> table{{
        {"apiHost", "ZARVODESK_API_HOST", &DeploymentSettings::m_apiHost},
        {"apiBaseUrl", "ZARVODESK_API_BASE_URL", &DeploymentSettings::m_apiBaseUrl},
        {"signallingUrl", "ZARVODESK_SIGNALLING_URL", &DeploymentSettings::m_signallingUrl},
        {"imageCdnHost", "ZARVODESK_IMAGE_CDN_HOST", &DeploymentSettings::m_imageCdnHost},
        {"website", "ZARVODESK_WEBSITE", &DeploymentSettings::m_website},
        {"signSecret", "ZARVODESK_SIGN_SECRET", &DeploymentSettings::m_signSecret},
        {"payloadKey", "ZARVODESK_PAYLOAD_KEY", &DeploymentSettings::m_payloadKey},
        {"extraCaFile", "ZARVODESK_EXTRA_CA_FILE", &DeploymentSettings::m_extraCaFile},
        {"videoEncoder", "ZARVODESK_VIDEO_ENCODER", &DeploymentSettings::m_videoEncoder},
        {"udpPort", "ZARVODESK_UDP_PORT", &DeploymentSettings::m_udpPort},
        {"udpPathPrivate", "ZARVODESK_UDP_PATH_PRIVATE", &DeploymentSettings::m_udpPathPrivate},
        {"frameTiming", "ZARVODESK_FRAME_TIMING", &DeploymentSettings::m_frameTiming},
        {"sessionTimeout", "ZARVODESK_SESSION_TIMEOUT", &DeploymentSettings::m_sessionTimeout},
        {"fileFreeSpaceFloor", "ZARVODESK_FILE_FREE_SPACE_FLOOR", &DeploymentSettings::m_fileFreeSpaceFloor},
    }};
    return table;
}

const DeploymentSettings &DeploymentSettings::instance()
{
    auto &holder = instanceHolder();
    if (!holder)
        holder = std::make_unique<DeploymentSettings>(load());
    return *holder;
}

void DeploymentSettings::reloadForTesting()
{
    instanceHolder() = std::make_unique<DeploymentSettings>(load());
}

DeploymentSettings DeploymentSettings::load()
{
    DeploymentSettings settings;
    settings.m_apiHost = QStringLiteral(ZARVO_DEFAULT_API_HOST);
    settings.m_imageCdnHost = QStringLiteral(ZARVO_DEFAULT_IMAGE_CDN_HOST);
    settings.m_website = QStringLiteral(ZARVO_DEFAULT_WEBSITE);
    settings.m_videoEncoder = QStringLiteral("auto");

    const QString fromEnv = qEnvironmentVariable("ZARVODESK_DEPLOYMENT_FILE");
    settings.m_sourceFile = fromEnv.isEmpty() ? QStringLiteral(ZARVO_DEFAULT_DEPLOYMENT_FILE) : fromEnv;
    const Json file = readDeploymentFile(settings.m_sourceFile);

    for (const auto &source : sources()) {
        const auto value = file.find(source.fileKey);
        if (value != file.end() && value->is_string())
            settings.*source.member = toQString(*value);
        if (qEnvironmentVariableIsSet(source.envName))
            settings.*source.member = qEnvironmentVariable(source.envName);
    }
    return settings;
}

QString DeploymentSettings::apiBaseUrl() const
{
    return m_apiBaseUrl.isEmpty() ? QStringLiteral("https://") + m_apiHost : m_apiBaseUrl;
}

QString DeploymentSettings::signallingUrl() const
{
    return m_signallingUrl.isEmpty() ? QStringLiteral("wss://") + m_apiHost : m_signallingUrl;
}

quint16 DeploymentSettings::udpPort() const
{
    constexpr quint16 kDefaultUdpPort = 4300;
    bool valid = false;
    const uint port = m_udpPort.toUInt(&valid);
    return valid && port > 0 && port <= 65535 ? quint16(port) : kDefaultUdpPort;
}

std::chrono::seconds DeploymentSettings::sessionTimeout() const
{
    bool valid = false;
    const std::chrono::seconds timeout(m_sessionTimeout.toUInt(&valid));
    return valid && timeout >= kMinSessionTimeout && timeout <= kMaxSessionTimeout ? timeout : kDefaultSessionTimeout;
}

qint64 FreeSpaceFloor::of(qint64 diskBytes) const
{
    return std::min(bytes, qint64(double(diskBytes) * percent / 100));
}

FreeSpaceFloor DeploymentSettings::fileFreeSpaceFloor() const
{
    constexpr qint64 kMiB = qint64{1} << 20;
    constexpr int kWholeDisk = 100;
    bool valid = false;
    if (m_fileFreeSpaceFloor.endsWith(QLatin1Char('%'))) {
        const uint percent = m_fileFreeSpaceFloor.chopped(1).toUInt(&valid);
        if (valid && percent <= kWholeDisk)
            return {std::numeric_limits<qint64>::max(), int(percent)};
        return {};
    }
    const qint64 mebibytes = m_fileFreeSpaceFloor.toLongLong(&valid);
    if (valid && mebibytes >= 0 && mebibytes <= std::numeric_limits<qint64>::max() / kMiB)
        return {mebibytes * kMiB, kWholeDisk};
    return {};
}

QProcessEnvironment DeploymentSettings::environment() const
{
    QProcessEnvironment environment;
    for (const auto &source : sources()) {
        if (!(this->*source.member).isEmpty())
            environment.insert(QString::fromLatin1(source.envName), this->*source.member);
    }
    return environment;
}

}  // namespace zarvo
