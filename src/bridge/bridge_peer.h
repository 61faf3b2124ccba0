#pragma once

#include "bridge_secrets.h"

#include <QString>

#include <optional>

class QTcpSocket;

namespace zarvo {

// Who is at the other end of a new bridge connection, as the kernel tells it rather than the peer: the
// user that owns the peer's socket (the kernel's socket table) and the process that holds it.
struct BridgePeer {
    std::optional<BridgeGrant> grant;  // the peer is the UI process of this grant (or a process it started)
    QString refusal;                   // otherwise why it may not connect
};

// Matches the peer of `socket` against the grants of the launched UI processes: its user must be the
// grant's, and the socket must be held by the grant's process or a child of it (the UI that a launcher
// such as runuser started).
BridgePeer identifyBridgePeer(const QTcpSocket &socket, const QList<BridgeGrant> &grants);

}  // namespace zarvo
