#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace zarvo {

// The header that carries the bridge secret on the client's upgrade request: "Bearer <secret>".
inline constexpr const char *kBridgeSecretHeader = "Authorization";

// What the bridge server does with the head of an upgrade request, before the WebSocket handshake.
enum class UpgradeVerdict {
    Incomplete,    // the head has not fully arrived yet
    TooLarge,      // the head is longer than a bridge client ever sends
    RefuseOrigin,  // a browser page (or anything claiming to be one)
    RefuseSecret,  // no secret, a wrong one, or more than one
    Accept,
};

inline constexpr qsizetype kMaxUpgradeHeadBytes = 16 * 1024;

// Judges the bytes received so far on a new connection. `accepts` answers whether a presented
// secret is right.
UpgradeVerdict inspectUpgradeRequest(QByteArrayView received, const std::function<bool(QByteArrayView)> &accepts);

}  // namespace zarvo
