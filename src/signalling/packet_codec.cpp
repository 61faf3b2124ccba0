#include "packet_codec.h"

#include <limits>

namespace zarvo::socketio {

namespace {

// Longer ack ids would not fit in 53 bits, the range the server's ids live in.
constexpr int kMaxAckIdDigits = 15;
// A day: anything longer is not a real ping schedule and would overflow the watchdog's sum.
constexpr qint64 kMaxPingMs = qint64{24} * 60 * 60 * 1000;

Json parsePayload(const QString &text)
{
    try {
        return parseJson(text);
    } catch (const JsonTooDeep &error) {
        throw PacketError(error.what());
    } catch (const Json::exception &error) {
        throw PacketError(std::string("bad JSON: ") + error.what());
    }
}

int pingField(const Json &handshake, const char *name)
{
    const auto found = handshake.find(name);
    if (found == handshake.end() || !found->is_number_integer())
        throw PacketError(std::string("handshake without an integer ") + name);
    const auto value = found->get<qint64>();
    if (value <= 0 || value > kMaxPingMs)
        throw PacketError(std::string("handshake ") + name + " out of range");
    return int(value);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The namespace of a packet: "/" unless the packet starts with "/name," at `pos`.
QString readNamespace(const QString &payload, qsizetype &pos)
{
    if (pos >= payload.size() || payload[pos] != QLatin1Char('/'))
        return QStringLiteral("/");
    const qsizetype comma = payload.indexOf(QLatin1Char(','), pos);
    const qsizetype end = comma < 0 ? payload.size() : comma;
    QString nsp = payload.mid(pos, end - pos);
    pos = comma < 0 ? end : comma + 1;
    return nsp;
}

std::optional<qint64> readAckId(const QString &payload, qsizetype &pos)
{
    const qsizetype start = pos;
    while (pos < payload.size() && isAsciiDigit(payload[pos]))
        ++pos;
    if (pos == start)
        return std::nullopt;
    if (pos - start > kMaxAckIdDigits)
        throw PacketError("ack id too long");
    return payload.mid(start, pos - start).toLongLong();
}

void checkData(const SocketPacket &packet)
{
    switch (packet.type) {
    case SocketPacketType::Connect: {
        const auto sid = packet.data.is_object() ? packet.data.find("sid") : packet.data.end();
        if (!packet.data.is_object() || sid == packet.data.end() || !sid->is_string() ||
            sid->get_ref<const std::string &>().empty())
            throw PacketError("connect packet without a socket id");
        return;
    }
    case SocketPacketType::Event:
        if (!packet.data.is_array() || packet.data.empty() || !packet.data.front().is_string())
            throw PacketError("event packet without a name");
        return;
    case SocketPacketType::Ack:
        if (!packet.ackId || !packet.data.is_array())
            throw PacketError("ack packet without an id or arguments");
        return;
    case SocketPacketType::ConnectError:
    case SocketPacketType::Disconnect: return;
    }
}

}  // namespace

EnginePacket decodeEnginePacket(const QString &frame)
{
    if (frame.isEmpty())
        throw PacketError("empty frame");
    const QChar type = frame[0];
    if (type < QLatin1Char('0') || type > QLatin1Char('6'))
        throw PacketError("unknown Engine.IO packet type");
    return {EnginePacketType(type.unicode() - '0'), frame.mid(1)};
}

EngineHandshake decodeHandshake(const QString &payload)
{
    const Json handshake = parsePayload(payload);
    if (!handshake.is_object())
        throw PacketError("handshake is not an object");
    const auto sid = handshake.find("sid");
    if (sid == handshake.end() || !sid->is_string())
        throw PacketError("handshake without a session id");
    return {pingField(handshake, "pingInterval"), pingField(handshake, "pingTimeout")};
}

SocketPacket decodeSocketPacket(const QString &payload)
{
    if (payload.isEmpty())
        throw PacketError("empty Socket.IO packet");
    const QChar type = payload[0];
    if (type == QLatin1Char('5') || type == QLatin1Char('6'))
        throw PacketError("binary Socket.IO packets are not supported");
    if (type < QLatin1Char('0') || type > QLatin1Char('4'))
        throw PacketError("unknown Socket.IO packet type");

    SocketPacket packet{.type = SocketPacketType(type.unicode() - '0')};
    qsizetype pos = 1;
    packet.nsp = readNamespace(payload, pos);
    packet.ackId = readAckId(payload, pos);
    if (pos < payload.size())
        packet.data = parsePayload(payload.mid(pos));
    checkData(packet);
    return packet;
}

QString eventName(const SocketPacket &event)
{
    return toQString(event.data.front());
}

Json eventArguments(const SocketPacket &event)
{
    return Json(event.data.begin() + 1, event.data.end());
}

QString encodePong()
{
    return QStringLiteral("3");
}

QString encodeConnect()
{
    return QStringLiteral("40");
}

QString encodeDisconnect()
{
    return QStringLiteral("41");
}

QString encodeEvent(const QString &name, const Json &arguments)
{
    Json packet = Json::array({toStd(name)});
    packet.insert(packet.end(), arguments.begin(), arguments.end());
    return QStringLiteral("42") + dumpCompact(packet);
}

}  // namespace zarvo::socketio
