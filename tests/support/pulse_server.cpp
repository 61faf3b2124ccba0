#include "pulse_server.h"

#include "child_process.h"
#include "wait.h"

#include <QFileInfo>

namespace zarvo::test {

PulseServer::PulseServer()
{
    const QString socket = m_runtime.path() + QStringLiteral("/native");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_runtime.path());
    environment.insert(QStringLiteral("HOME"), m_runtime.path());
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.setStandardOutputFile(m_runtime.path() + QStringLiteral("/pulseaudio.log"));
    endWithTheTest(m_daemon);
    m_daemon.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
                    QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                    QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=zarvo_null"), QStringLiteral("-L"),
                    QStringLiteral("module-always-sink")});
    m_ready = m_daemon.waitForStarted(5000) &&
              waitUntil([&] { return QFileInfo::exists(socket) || m_daemon.state() != QProcess::Running; },
                        std::chrono::seconds(10)) &&
              m_daemon.state() == QProcess::Running;
}

PulseServer::~PulseServer()
{
    endChildProcess(m_daemon);
}

QString PulseServer::server() const
{
    return QStringLiteral("unix:") + m_runtime.path() + QStringLiteral("/native");
}

}  // namespace zarvo::test
