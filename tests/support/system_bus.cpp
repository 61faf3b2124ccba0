#include "system_bus.h"

#include "wait.h"

#include <QFile>

namespace zarvo::test {

namespace {

// The stock system bus policy, reduced to what the tests need: nobody owns a name but root the login
// manager's, and method calls go to the bus itself and to the login manager only.
constexpr char kConfiguration[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.login1"/>
  </policy>
  <policy user="root">
    <allow own="org.freedesktop.login1"/>
  </policy>
</busconfig>
)";

}  // namespace

SystemBus::SystemBus()
{
    // Other users' clients (a desktop user's processes) must reach the socket.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ExeGroup | QFileDevice::ExeOther);
    const QString configPath = m_dir.path() + QStringLiteral("/system.conf");
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QString::fromLatin1(kConfiguration).arg(m_dir.path() + QStringLiteral("/system_bus_socket")).toUtf8());
    config.close();

    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    QByteArray printed;
    waitUntil([&] {
        printed += m_daemon.readAllStandardOutput();
        return printed.contains('\n') || m_daemon.state() != QProcess::Running;
    }, std::chrono::seconds(10));
    if (m_daemon.state() == QProcess::Running)
        m_address = QString::fromUtf8(printed.trimmed());
}

SystemBus::~SystemBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
}

QString SystemBus::log()
{
    m_log += QString::fromUtf8(m_daemon.readAllStandardError());
    return m_log;
}

}  // namespace zarvo::test
