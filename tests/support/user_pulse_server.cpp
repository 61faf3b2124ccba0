#include "user_pulse_server.h"

#include "child_process.h"
#include "user_process.h"
#include "wait.h"

#include <QFile>
#include <QFileInfo>

namespace zarvo::test {

UserPulseServer::UserPulseServer(const ThrowawayUser &user)
    : m_socket(user.runtimeDir() + QStringLiteral("/pulse/native")),
      m_cookie(user.home() + QStringLiteral("/.config/pulse/cookie")),
      m_logFile(user.runtimeDir() + QStringLiteral("/pulseaudio.log"))
{
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.setStandardOutputFile(m_logFile);
    // The native protocol's defaults: the socket under XDG_RUNTIME_DIR, cookie authentication.
    startAsUser(m_daemon, user, loginEnvironment(user), QStringLiteral("pulseaudio"),
                {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                 QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
                 QStringLiteral("module-native-protocol-unix"), QStringLiteral("-L"),
                 QStringLiteral("module-null-sink sink_name=zarvo_null")});
    m_ready = m_daemon.waitForStarted(5000) &&
              waitUntil(
                  [&] {
                      return (QFileInfo::exists(m_socket) && QFileInfo::exists(m_cookie)) ||
                             m_daemon.state() != QProcess::Running;
                  },
                  std::chrono::seconds(10)) &&
              m_daemon.state() == QProcess::Running;
}

UserPulseServer::~UserPulseServer()
{
    endChildProcess(m_daemon);
}

QString UserPulseServer::server() const
{
    return QStringLiteral("unix:") + m_socket;
}

QString UserPulseServer::cookieFile() const
{
    return m_cookie;
}

void UserPulseServer::kill()
{
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
    m_ready = false;
}

QString UserPulseServer::log() const
{
    QFile file(m_logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace zarvo::test
