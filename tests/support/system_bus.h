#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zarvo::test {

// A private system bus for one test: dbus-daemon with the policy of private_system_bus.conf on a
// socket in a temporary folder, where root may own org.freedesktop.login1 and anyone may talk to it (as
// on a real system bus). Point a process at it with DBUS_SYSTEM_BUS_ADDRESS=address(). Stopped with the object.
class SystemBus {
public:
    SystemBus();
    ~SystemBus();
    SystemBus(const SystemBus &) = delete;
    SystemBus &operator=(const SystemBus &) = delete;

    bool running() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }  // "unix:path=/tmp/.../system_bus_socket,guid=..."
    // What the daemon said on its error output (why it did not start).
    QString log();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_log;
};

}  // namespace zarvo::test
