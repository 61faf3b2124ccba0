#pragma once

#include <QByteArrayView>

namespace zarvo {

// What the bridge server does with the head of an upgrade request, before the WebSocket handshake.
enum class UpgradeVerdict {
    Incomplete,    // the head has not fully arrived yet
    TooLarge,      // the head is longer than a bridge client ever sends
    RefuseOrigin,  // a browser page (or anything claiming to be one)
    Accept,
};

inline constexpr qsizetype kMaxUpgradeHeadBytes = qsizetype{16} * 1024;

// Judges the bytes received so far on a new connection.
UpgradeVerdict inspectUpgradeRequest(QByteArrayView received);

}  // namespace zarvo
