#include "signalling/packet_codec.h"

#include <gtest/gtest.h>

namespace zarvo::socketio {
namespace {

TEST(PacketCodec, ReadsEnginePacketsAndTheHandshake)
{
    const EnginePacket open = decodeEnginePacket(
        QStringLiteral(R"(0{"sid":"e1","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})"));
    ASSERT_EQ(open.type, EnginePacketType::Open);
    const EngineHandshake handshake = decodeHandshake(open.payload);
    EXPECT_EQ(handshake.pingIntervalMs, 25000);
    EXPECT_EQ(handshake.pingTimeoutMs, 20000);

    EXPECT_EQ(decodeEnginePacket(QStringLiteral("1")).type, EnginePacketType::Close);
    EXPECT_EQ(decodeEnginePacket(QStringLiteral("2")).type, EnginePacketType::Ping);
    const EnginePacket message = decodeEnginePacket(QStringLiteral("42[\"x\"]"));
    EXPECT_EQ(message.type, EnginePacketType::Message);
    EXPECT_EQ(message.payload, QStringLiteral("2[\"x\"]"));
    EXPECT_EQ(decodeEnginePacket(QStringLiteral("6")).type, EnginePacketType::Noop);
}

TEST(PacketCodec, ReadsSocketPackets)
{
    const SocketPacket connect = decodeSocketPacket(QStringLiteral(R"(0{"sid":"abc"})"));
    EXPECT_EQ(connect.type, SocketPacketType::Connect);
    EXPECT_EQ(connect.nsp, QStringLiteral("/"));
    EXPECT_EQ(connect.data["sid"], "abc");

    const SocketPacket event = decodeSocketPacket(QStringLiteral(R"(2["joinResult",{"code":0,"msg":"加入"},7])"));
    EXPECT_EQ(event.type, SocketPacketType::Event);
    EXPECT_EQ(eventName(event), QStringLiteral("joinResult"));
    EXPECT_EQ(eventArguments(event), Json::parse(R"([{"code":0,"msg":"加入"},7])"));
    EXPECT_EQ(eventArguments(decodeSocketPacket(QStringLiteral(R"(2["ping"])"))), Json::array());

    const SocketPacket withAck = decodeSocketPacket(QStringLiteral(R"(2/admin,12["x"])"));
    EXPECT_EQ(withAck.nsp, QStringLiteral("/admin"));
    EXPECT_EQ(withAck.ackId, 12);

    EXPECT_EQ(decodeSocketPacket(QStringLiteral("1")).type, SocketPacketType::Disconnect);
    EXPECT_EQ(decodeSocketPacket(QStringLiteral(R"(4{"message":"no"})")).data["message"], "no");
    EXPECT_EQ(decodeSocketPacket(QStringLiteral("35[]")).ackId, 5);
}

TEST(PacketCodec, WritesTheFramesThisClientSends)
{
    EXPECT_EQ(encodePong(), QStringLiteral("3"));
    EXPECT_EQ(encodeConnect(), QStringLiteral("40"));
    EXPECT_EQ(encodeDisconnect(), QStringLiteral("41"));
    const Json arguments = Json::parse(R"([{"request_id":"r","socket_id":null,"time":1,"data":{"名":"值","n":1.5}}])");
    const QString frame = encodeEvent(QStringLiteral("join"), arguments);
    EXPECT_EQ(frame,
              QStringLiteral(R"(42["join",{"request_id":"r","socket_id":null,"time":1,"data":{"名":"值","n":1.5}}])"));

    // What goes out comes back the same.
    const SocketPacket back = decodeSocketPacket(decodeEnginePacket(frame).payload);
    EXPECT_EQ(eventName(back), QStringLiteral("join"));
    EXPECT_EQ(eventArguments(back), arguments);
}

TEST(PacketCodec, RefusesMalformedFrames)
{
    struct Case {
        const char *what;
        QString frame;
    };
    const QString deep = QStringLiteral("42[\"x\",") + QString(100, QLatin1Char('[')) + QString(100, QLatin1Char(']')) +
                         QStringLiteral("]");
    const Case cases[] = {
        {"empty frame", QString()},
        {"unknown engine type", QStringLiteral("9")},
        {"not a digit", QStringLiteral("x42")},
        {"message without a packet", QStringLiteral("4")},
        {"unknown socket type", QStringLiteral("47[\"x\"]")},
        {"binary event", QStringLiteral(R"(451-["x",{"_placeholder":true,"num":0}])")},
        {"binary ack", QStringLiteral("461-1[]")},
        {"event without data", QStringLiteral("42")},
        {"truncated JSON", QStringLiteral("42[\"joinResult\",{\"code\"")},
        {"bad JSON", QStringLiteral("42[\"a\",}")},
        {"event not an array", QStringLiteral(R"(42{"a":1})")},
        {"empty event", QStringLiteral("42[]")},
        {"event name not text", QStringLiteral("42[1,2]")},
        {"JSON nested too deep", deep},
        {"ack id too long", QStringLiteral("431234567890123456[]")},
        {"ack without an id", QStringLiteral("43[]")},
        {"ack arguments not a list", QStringLiteral("431{}")},
        {"connect without sid", QStringLiteral("40{}")},
        {"connect with an empty sid", QStringLiteral(R"(40{"sid":""})")},
        {"connect without data", QStringLiteral("40")},
        {"lone surrogate escape", QStringLiteral(R"(42["a","\ud800"])")},
    };
    for (const Case &c : cases) {
        EXPECT_THROW(
            {
                const EnginePacket packet = decodeEnginePacket(c.frame);
                decodeSocketPacket(packet.payload);
            },
            PacketError)
            << c.what;
    }
}

TEST(PacketCodec, RefusesBadHandshakes)
{
    const char *cases[] = {
        "",
        "[]",
        R"({"pingInterval":25000,"pingTimeout":20000})",
        R"({"sid":1,"pingInterval":25000,"pingTimeout":20000})",
        R"({"sid":"e","pingTimeout":20000})",
        R"({"sid":"e","pingInterval":"25000","pingTimeout":20000})",
        R"({"sid":"e","pingInterval":0,"pingTimeout":20000})",
        R"({"sid":"e","pingInterval":25000,"pingTimeout":-1})",
        R"({"sid":"e","pingInterval":25000,"pingTimeout":99999999999})",
        R"({"sid":"e","pingInterval":2.5,"pingTimeout":20000})",
    };
    for (const char *payload : cases)
        EXPECT_THROW(decodeHandshake(QString::fromUtf8(payload)), PacketError) << payload;
}

}  // namespace
}  // namespace zarvo::socketio
