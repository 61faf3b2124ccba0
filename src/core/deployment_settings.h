#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <array>
#include <chrono>

namespace zarvo {

// The least free room a received file must leave on its disk: the smaller of `bytes` and `percent` of
// the disk's size.
struct FreeSpaceFloor {
    qint64 bytes = qint64{1} << 30;
    int percent = 5;
    qint64 of(qint64 diskBytes) const;
};

// Settings fixed per deployment: server addresses and the shared secrets. Addresses have build-time
// defaults; the deployment file (ZARVODESK_DEPLOYMENT_FILE, else the build's default path) and then the
// environment override them. The secrets have no built-in value and are never logged.
class DeploymentSettings {
public:
    static const DeploymentSettings &instance();
    // Reloads the process-wide settings from the file and environment (tests only).
    static void reloadForTesting();

    // Reads the file and environment; a missing or unreadable file leaves the defaults.
    static DeploymentSettings load();

    QString apiBaseUrl() const;     // "https://" + apiHost unless set explicitly
    QString signallingUrl() const;  // "wss://" + apiHost unless set explicitly
    QString apiHost() const { return m_apiHost; }
    QString imageCdnHost() const { return m_imageCdnHost; }
    QString website() const { return m_website; }
    QString signSecret() const { return m_signSecret; }
    QString payloadKey() const { return m_payloadKey; }
    QString extraCaFile() const { return m_extraCaFile; }
    QString videoEncoder() const { return m_videoEncoder; }
    // Whether each video frame's stage times are logged ("frame timing" lines): set to 1 to measure.
    bool frameTimingLogged() const { return m_frameTiming == QStringLiteral("1"); }
    // The UDP side channel's server port on the API host: 4300 unless set to another valid port.
    quint16 udpPort() const;
    // Whether the path to the UDP server is private (the same site, a VPN): only then do screen-wall
    // pictures, which carry the device password, go over plain UDP. Set to 1 to say so; off otherwise.
    bool udpPathPrivate() const { return m_udpPathPrivate == QStringLiteral("1"); }
    // How long a new session may take to open the viewer's data channel before it is dropped: 30 s
    // unless set to a whole number of seconds within the bounds.
    std::chrono::seconds sessionTimeout() const;
    static constexpr std::chrono::seconds kDefaultSessionTimeout{30};
    static constexpr std::chrono::seconds kMinSessionTimeout{5};
    static constexpr std::chrono::seconds kMaxSessionTimeout{300};
    // How much free room a received file must leave: a whole number of MiB ("2048"), or a share of the
    // disk ("10%"); "0" turns the floor off: files may fill what the user may use. Anything else keeps
    // the default, the smaller of 1 GiB and 5 %.
    FreeSpaceFloor fileFreeSpaceFloor() const;
    QString sourceFile() const { return m_sourceFile; }

    // Every setting that has a value, as the environment variables that set it: what a process started
    // by this one needs when it cannot read the deployment file itself (it is root's alone).
    QProcessEnvironment environment() const;

private:
    struct Source;
    static const std::array<Source, 14> &sources();

    QString m_apiHost;
    QString m_apiBaseUrl;
    QString m_signallingUrl;
    QString m_imageCdnHost;
    QString m_website;
    QString m_signSecret;
    QString m_payloadKey;
    QString m_extraCaFile;
    QString m_videoEncoder;
    QString m_udpPort;
    QString m_udpPathPrivate;
    QString m_frameTiming;
    QString m_sessionTimeout;
    QString m_fileFreeSpaceFloor;
    QString m_sourceFile;
};

}  // namespace zarvo
