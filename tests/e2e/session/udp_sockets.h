#pragma once

#include <QList>
#include <QString>

namespace zarvo::test {

// The local ports of the UDP sockets process `pid` holds (from `ss`).
QList<quint16> udpPortsOf(qint64 pid);
// Destroys the UDP sockets bound to `port` as the system does when it takes a socket away (`ss -K`,
// SOCK_DESTROY): their owner sees an error, not a close of its own. False when `ss` failed.
bool destroyUdpSockets(quint16 port);

}  // namespace zarvo::test
