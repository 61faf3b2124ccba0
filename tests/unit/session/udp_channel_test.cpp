// The UDP side channel against a UDP socket of the test playing the server, over loopback.
#include "core/controller.h"
#include "core/deployment_settings.h"
#include "session/udp_channel.h"
#include "session/udp_server_address.h"
#include "test_environment.h"
#include "wait.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

constexpr char kAnnouncement[] =
    R"({"type":"updateUdpInfo","data":"{\"socketid\":\"sock-1\",\"deskUserUuid\":\"AB12CD34\"}"})";

class UdpChannelTest : public test::AgentTest {
protected:
    UdpChannelTest()
    {
        server.bind(QHostAddress::LocalHost, 0);
        port = std::make_unique<test::ScopedEnv>("ZARVODESK_UDP_PORT", QString::number(server.localPort()));
        DeploymentSettings::reloadForTesting();
        store().socketId.set("sock-1");
        store().deskUserUuid.set("AB12CD34");
    }

    Controller &store() { return Controller::instance(); }
    QString memoryLog() { return store().logList.get().join('\n'); }
    std::unique_ptr<UdpChannel> makeChannel(UdpChannel::Binder binder = {})
    {
        return std::make_unique<UdpChannel>(
            store(), [this](const QString &text) { received.append(text); }, std::move(binder));
    }
    // The next datagram the server gets; empty when none comes within a second.
    QByteArray nextAtServer()
    {
        if (!test::waitUntil([&] { return server.hasPendingDatagrams(); }, 1s))
            return {};
        return server.receiveDatagram().data();
    }
    // The one failed socket is bound again exactly a second later, and the new one announces itself.
    void expectBoundAgainOneSecondLater(const int &attempts, const UdpChannel &channel)
    {
        advance(999ms);
        EXPECT_EQ(attempts, 1);
        advance(1ms);
        EXPECT_EQ(attempts, 2);
        EXPECT_NE(channel.localPort(), 0);
        EXPECT_EQ(nextAtServer(), kAnnouncement);
    }
    // Sends to the channel's socket from `from`.
    static void sendTo(QUdpSocket &from, const UdpChannel &channel, const QByteArray &bytes)
    {
        from.writeDatagram(bytes, QHostAddress::LocalHost, channel.localPort());
    }

    QUdpSocket server;
    std::unique_ptr<test::ScopedEnv> port;
    QStringList received;
};

TEST_F(UdpChannelTest, StartAnnouncesOnceBoundThenEvery2SecondsWhileAWallRuns)
{
    auto channel = makeChannel();
    channel->start();
    EXPECT_EQ(store().udpIp.get(), "127.0.0.1");
    EXPECT_EQ(nextAtServer(), kAnnouncement);
    for (const char *line : {"handleGetUdpIp Ok:127.0.0.1", "upd开始连接", "upd连接成功"})
        EXPECT_TRUE(memoryLog().contains(line)) << line;

    advance(2s);  // no screen wall: no announcement
    store().screenWallSetimg.set("udp");
    advance(2s);
    EXPECT_EQ(nextAtServer(), kAnnouncement);
    EXPECT_FALSE(server.hasPendingDatagrams()) << "one for the two ticks";
}

TEST_F(UdpChannelTest, NothingGoesOutBeforeTheAddressIsKnown)
{
    auto channel = makeChannel();
    channel->handleConnectUdp();
    ASSERT_NE(channel->localPort(), 0);
    channel->updSocketSend("screenwallSetimg", Json{{"base64", "x"}});
    store().udpIp.set("127.0.0.1");
    channel->updSocketSend("second", Json::object());
    EXPECT_EQ(nextAtServer(), R"({"type":"second","data":"{}"})") << "the first two were never sent";
    EXPECT_FALSE(memoryLog().contains("updSocketSend catch"));
}

TEST_F(UdpChannelTest, EachCharacterIsOneByteBothWays)
{
    auto channel = makeChannel();
    channel->start();
    ASSERT_EQ(nextAtServer(), kAnnouncement);
    channel->updSocketSend("t", Json{{"text", "é✓"}});
    // é is U+00E9, ✓ U+2713: their codes modulo 256.
    EXPECT_EQ(nextAtServer(), QByteArray(R"({"type":"t","data":"{\"text\":\")") + "\xe9\x13" + R"(\"}"})");

    sendTo(server, *channel, QByteArray("{\"msgType\":\"é\"}"));
    ASSERT_TRUE(test::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.first(), QString::fromLatin1("{\"msgType\":\"\xc3\xa9\"}")) << "one character per UTF-8 byte";
}

TEST_F(UdpChannelTest, DatagramsFromElsewhereAreCountedNeverRead)
{
    auto channel = makeChannel();
    channel->start();
    ASSERT_EQ(nextAtServer(), kAnnouncement);
    QUdpSocket stranger;
    stranger.bind(QHostAddress::LocalHost, 0);
    sendTo(stranger, *channel, R"({"msgType":"remoteCmd","data":{"type":"mouseLeftButtonPress"}})");
    sendTo(server, *channel, R"({"msgType":"delayTest","data":{"id":1}})");
    ASSERT_TRUE(test::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{R"({"msgType":"delayTest","data":{"id":1}})"});
    EXPECT_EQ(channel->droppedDatagrams(), 1);
    EXPECT_TRUE(consoleHas("UDP datagram dropped"));
}

TEST_F(UdpChannelTest, OversizedDatagramsAreDroppedWithATrace)
{
    auto channel = makeChannel();
    channel->start();
    ASSERT_EQ(nextAtServer(), kAnnouncement);

    channel->updSocketSend("screenwallSetimg", Json{{"base64", std::string(70'000, 'A')}});
    EXPECT_TRUE(consoleHas("not sent"));
    EXPECT_FALSE(memoryLog().contains("updSocketSend catch"));

    sendTo(server, *channel, QByteArray(UdpChannel::kMaxDatagramBytes + 1, ' '));
    sendTo(server, *channel, "{}");
    ASSERT_TRUE(test::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{"{}"});
    EXPECT_TRUE(consoleHas(QStringLiteral("%1 bytes from the server").arg(UdpChannel::kMaxDatagramBytes + 1)));
}

TEST_F(UdpChannelTest, AFailedBindIsTriedAgainOneSecondLater)
{
    int attempts = 0;
    auto channel = makeChannel([&attempts](QUdpSocket &socket) {
        // The first attempt asks for an address this machine does not have (TEST-NET-1).
        return ++attempts == 1 ? socket.bind(QHostAddress(QStringLiteral("192.0.2.1")), 0)
                               : socket.bind(QHostAddress::Any, 0);
    });
    store().udpIp.set("127.0.0.1");
    channel->handleConnectUdp();
    EXPECT_EQ(channel->localPort(), 0);
    EXPECT_TRUE(memoryLog().contains("handleConnectUdp catch:"));
    expectBoundAgainOneSecondLater(attempts, *channel);
}

TEST_F(UdpChannelTest, ASocketReadableWithNothingToReadIsReplacedOneSecondLater)
{
    int attempts = 0;
    QUdpSocket *bound = nullptr;
    auto channel = makeChannel([&](QUdpSocket &socket) {
        ++attempts;
        bound = &socket;
        return socket.bind(QHostAddress::Any, 0);
    });
    store().udpIp.set("127.0.0.1");
    channel->handleConnectUdp();
    ASSERT_EQ(nextAtServer(), kAnnouncement);

    // What the system's report of a destroyed socket looks like from here.
    emit bound->readyRead();
    ASSERT_TRUE(test::waitUntil([&] { return channel->localPort() == 0; }));
    EXPECT_TRUE(memoryLog().contains("UDP 套接字关闭"));
    expectBoundAgainOneSecondLater(attempts, *channel);
}

TEST_F(UdpChannelTest, AFailedLookupIsTriedAgainAndANameGivesItsIpv4Address)
{
    test::ScopedEnv host("ZARVODESK_API_HOST", "");
    DeploymentSettings::reloadForTesting();
    auto channel = makeChannel();
    test::run(channel->handleGetUdpIp());
    EXPECT_EQ(store().udpIp.get(), "");
    EXPECT_TRUE(memoryLog().contains("handleGetUdpIp Ok:"));

    qputenv("ZARVODESK_API_HOST", "localhost:8443");
    DeploymentSettings::reloadForTesting();
    advance(1s);
    EXPECT_TRUE(test::waitUntil([&] { return store().udpIp.get() == "127.0.0.1"; }));
}

TEST_F(UdpChannelTest, AnAddressIsTakenAsItIs)
{
    for (const char *address : {"127.0.0.1", "::1", "10.1.2.3"})
        EXPECT_EQ(test::run(domainToIp(address)), address);
}

}  // namespace
}  // namespace zarvo
