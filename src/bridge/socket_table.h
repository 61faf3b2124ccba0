#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>

#include <optional>

namespace zarvo {

// Who owns a TCP socket, as the kernel's socket table (/proc/net/tcp and tcp6) says: the user it was
// made by and its inode, which names it among a process's open files.
struct SocketOwner {
    uint uid = 0;
    quint64 inode = 0;
};

// The socket at the other end of a loopback connection this process accepted: the one whose own end
// is `peer` and whose remote end is `local`. Nothing when the kernel lists none (it has gone).
std::optional<SocketOwner> findPeerSocket(const QHostAddress &local, quint16 localPort, const QHostAddress &peer,
                                          quint16 peerPort);

// An address and port as the table writes them: the address's bytes in the machine's own 32-bit words,
// in hexadecimal, then ":" and the port.
QByteArray socketTableAddress(const QHostAddress &address, quint16 port);

// The owner named by one line of the table when its local and remote addresses are these.
std::optional<SocketOwner> ownerInTableLine(QByteArrayView line, QByteArrayView localAddress,
                                            QByteArrayView remoteAddress);

}  // namespace zarvo
