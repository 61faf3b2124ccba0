#pragma once

#include "core/json.h"

#include <QString>

#include <optional>
#include <stdexcept>

// Engine.IO revision 4 and Socket.IO protocol 5 packets, as text frames of the WebSocket transport.
namespace zarvo::socketio {

// A frame the server sent that this client cannot read. The text says why, for the log.
class PacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class EnginePacketType { Open, Close, Ping, Pong, Message, Upgrade, Noop };

struct EnginePacket {
    EnginePacketType type;
    QString payload;  // everything after the type character
};

// What this client keeps of the server's handshake, the payload of the Engine.IO "open" packet.
struct EngineHandshake {
    int pingIntervalMs;
    int pingTimeoutMs;
};

enum class SocketPacketType { Connect, Disconnect, Event, Ack, ConnectError };

struct SocketPacket {
    SocketPacketType type;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> ackId;
    // Connect: {sid, ...}; Event: [name, args...]; Ack: [args...]; ConnectError: the error; else null.
    Json data;
};

// Each decoder throws PacketError for anything that is not a well-formed packet of its layer.
EnginePacket decodeEnginePacket(const QString &frame);
EngineHandshake decodeHandshake(const QString &payload);
SocketPacket decodeSocketPacket(const QString &payload);

// The event name of an Event packet and its arguments (the array without the name).
QString eventName(const SocketPacket &event);
Json eventArguments(const SocketPacket &event);

// Frames this client sends: all on the default namespace.
QString encodePong();
QString encodeConnect();
QString encodeDisconnect();
// An event without acknowledgement; `arguments` must be a JSON array.
QString encodeEvent(const QString &name, const Json &arguments);

}  // namespace zarvo::socketio
