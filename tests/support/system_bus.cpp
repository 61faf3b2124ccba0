#include "system_bus.h"

#include "child_process.h"
#include "wait.h"

#include <QFile>

namespace zarvo::test {

SystemBus::SystemBus()
{
    // Other users' clients (a desktop user's processes) must reach the socket.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ExeGroup | QFileDevice::ExeOther);
    QFile policy(QStringLiteral(ZARVO_SOURCE_DIR "/tests/support/private_system_bus.conf"));
    const QString configPath = m_dir.path() + QStringLiteral("/system.conf");
    QFile config(configPath);
    if (!policy.open(QIODevice::ReadOnly) || !config.open(QIODevice::WriteOnly))
        return;
    config.write(policy.readAll().replace("SOCKET_PATH",
                                          QFile::encodeName(m_dir.path() + QStringLiteral("/system_bus_socket"))));
    config.close();

    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    endWithTheTest(m_daemon);
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configPath,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    QByteArray printed;
    waitUntil(
        [&] {
            printed += m_daemon.readAllStandardOutput();
            return printed.contains('\n') || m_daemon.state() != QProcess::Running;
        },
        std::chrono::seconds(10));
    if (m_daemon.state() == QProcess::Running)
        m_address = QString::fromUtf8(printed.trimmed());
}

SystemBus::~SystemBus()
{
    endChildProcess(m_daemon);
}

QString SystemBus::log()
{
    m_log += QString::fromUtf8(m_daemon.readAllStandardError());
    return m_log;
}

}  // namespace zarvo::test
