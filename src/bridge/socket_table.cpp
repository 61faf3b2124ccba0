#include "socket_table.h"

#include <QFile>
#include <QList>
#include <QtEndian>

#include <cstddef>
#include <cstring>

namespace zarvo {

namespace {

// A table line holds well under this; longer ones are not the kernel's.
constexpr qint64 kMaxLineBytes = 512;

QByteArray hexWord(const quint8 *bytes)
{
    quint32 word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return QByteArray::number(word, 16).toUpper().rightJustified(8, '0');
}

// The IPv4 address as an IPv6 socket sees it (::ffff:a.b.c.d).
QHostAddress mappedToIpv6(const QHostAddress &ipv4)
{
    Q_IPV6ADDR bytes{};
    bytes.c[10] = 0xff;
    bytes.c[11] = 0xff;
    qToBigEndian(ipv4.toIPv4Address(), &bytes.c[12]);
    return QHostAddress(bytes);
}

std::optional<SocketOwner> findInTable(const QString &path, const QByteArray &localAddress,
                                       const QByteArray &remoteAddress)
{
    QFile table(path);
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The kernel's files have no size to ask for: read until a read gives nothing.
    for (QByteArray line = table.readLine(kMaxLineBytes); !line.isEmpty(); line = table.readLine(kMaxLineBytes)) {
        if (const auto owner = ownerInTableLine(line, localAddress, remoteAddress))
            return owner;
    }
    return std::nullopt;
}

}  // namespace

QByteArray socketTableAddress(const QHostAddress &address, quint16 port)
{
    QByteArray text;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        quint8 bytes[4];
        qToBigEndian(address.toIPv4Address(), bytes);
        text = hexWord(bytes);
    } else {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int word = 0; word < 4; ++word)
            text += hexWord(&bytes.c[std::ptrdiff_t{word} * 4]);
    }
    return text + ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
}

std::optional<SocketOwner> ownerInTableLine(QByteArrayView line, QByteArrayView localAddress,
                                            QByteArrayView remoteAddress)
{
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...
    const QList<QByteArray> fields = line.toByteArray().simplified().split(' ');
    if (fields.size() < 10 || fields.at(1) != localAddress || fields.at(2) != remoteAddress)
        return std::nullopt;
    bool uidOk = false;
    bool inodeOk = false;
    const uint uid = fields.at(7).toUInt(&uidOk);
    const quint64 inode = fields.at(9).toULongLong(&inodeOk);
    if (!uidOk || !inodeOk || inode == 0)
        return std::nullopt;
    return SocketOwner{uid, inode};
}

std::optional<SocketOwner> findPeerSocket(const QHostAddress &local, quint16 localPort, const QHostAddress &peer,
                                          quint16 peerPort)
{
    if (peer.protocol() == QAbstractSocket::IPv4Protocol) {
        if (const auto owner = findInTable(QStringLiteral("/proc/net/tcp"), socketTableAddress(peer, peerPort),
                                           socketTableAddress(local, localPort)))
            return owner;
        // A client's IPv6 socket reaches an IPv4 listener through a mapped address.
        return findInTable(QStringLiteral("/proc/net/tcp6"), socketTableAddress(mappedToIpv6(peer), peerPort),
                           socketTableAddress(mappedToIpv6(local), localPort));
    }
    return findInTable(QStringLiteral("/proc/net/tcp6"), socketTableAddress(peer, peerPort),
                       socketTableAddress(local, localPort));
}

}  // namespace zarvo
