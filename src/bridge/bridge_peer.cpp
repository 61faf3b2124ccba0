#include "bridge_peer.h"

#include "socket_table.h"

#include <QTcpSocket>

#include <algorithm>

namespace zarvo {

namespace {

bool childHolds(qint64 pid, quint64 inode)
{
    const QList<qint64> children = childrenOf(pid);
    return std::any_of(children.cbegin(), children.cend(), [inode](qint64 child) { return holdsSocket(child, inode); });
}

}  // namespace

BridgePeer identifyBridgePeer(const QTcpSocket &socket, const QList<BridgeGrant> &grants)
{
    const auto owner =
        findPeerSocket(socket.localAddress(), socket.localPort(), socket.peerAddress(), socket.peerPort());
    if (!owner)
        return {std::nullopt, QStringLiteral("a connection whose socket the kernel does not list")};
    QList<BridgeGrant> sameUser = grants;
    sameUser.removeIf([&owner](const BridgeGrant &grant) { return grant.uid != owner->uid; });
    // The process itself first: a launched UI may be the child of another one's process.
    for (const auto &holds : {holdsSocket, childHolds}) {
        for (const BridgeGrant &grant : sameUser) {
            if (holds(grant.process.pid, owner->inode))
                return {grant, {}};
        }
    }
    const QString from = QStringLiteral("a connection from uid %1").arg(owner->uid);
    if (sameUser.isEmpty())
        return {std::nullopt, from + QStringLiteral(": not the user of a UI process this service launched")};
    return {std::nullopt, from + QStringLiteral(": not a UI process this service launched")};
}

}  // namespace zarvo
