#include "rtc/fake/fake_peer_connection.h"
#include "rtc/rtc_class.h"
#include "test_environment.h"
#include "wait.h"

#include <QRegularExpression>

namespace zarvo::rtc {
namespace {

class RTCClassTest : public zarvo::test::AgentTest {
protected:
    RTCClassTest()
        : rtc(
              "viewer-socket", "CTRL0001", [this] { ++opened; },
              [this](const DataChannelMessage &message) { received.append(message.text()); },
              [this](const QString &reason) { closeReasons.append(reason); }, fakePeers())
    {
    }

    // Makes fake connections and keeps the last one made in `peer`.
    PeerConnectionFactory fakePeers()
    {
        return [this](const RtcConfiguration &configuration) {
            auto made = std::make_unique<FakePeerConnection>(configuration);
            peer = made.get();
            return made;
        };
    }

    void init() { zarvo::test::run(rtc.init("turn:127.0.0.1:3478", "user", "s3cret")); }
    std::shared_ptr<FakeDataChannel> openPeerChannel(DataChannelState state = DataChannelState::Open)
    {
        auto channel = std::make_shared<FakeDataChannel>("ControlChannel", state);
        peer->openPeerChannel(channel);
        return channel;
    }
    QStringList sent() const { return peer->ownChannel->sent; }

    FakePeerConnection *peer = nullptr;
    int opened = 0;
    QStringList received;
    QStringList closeReasons;
    RTCClass rtc;
};

TEST_F(RTCClassTest, InitMakesOneIceServerAndTheMessageChannelWithItsOptions)
{
    init();
    ASSERT_EQ(peer->configuration.iceServers.size(), 1);
    EXPECT_EQ(peer->configuration.iceServers[0].urls, QStringList{"turn:127.0.0.1:3478"});
    EXPECT_EQ(peer->configuration.iceServers[0].username, "user");
    EXPECT_EQ(peer->configuration.iceServers[0].credential, "s3cret");
    EXPECT_EQ(peer->ownChannel->label(), "MessageChannel");
    EXPECT_TRUE(peer->channelInit.ordered);
    EXPECT_EQ(peer->channelInit.maxRetransmits, 3);
    EXPECT_FALSE(peer->channelInit.maxPacketLifeTime);
    EXPECT_EQ(peer->channelInit.protocol, "sctp");
    EXPECT_FALSE(peer->channelInit.negotiated);
    EXPECT_EQ(peer->channelInit.id, 0);
    EXPECT_TRUE(consoleHas("createDataChannel开始"));
    EXPECT_TRUE(consoleHas("createDataChannel了"));
    for (const QString &line : console())
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
}

TEST_F(RTCClassTest, SeveralUrlsShareOneEntry)
{
    zarvo::test::run(rtc.init("turn:a.example:3478, turns:b.example:5349", "u", "c"));
    EXPECT_EQ(peer->configuration.iceServers[0].urls, (QStringList{"turn:a.example:3478", "turns:b.example:5349"}));
}

TEST_F(RTCClassTest, SendsBeforeTheViewersChannelOpensAreDropped)
{
    init();
    peer->ownChannel->setState(DataChannelState::Open);
    rtc.handleDataChannelSend("screenInfoResult", "abcdefgh", Json{{"res", Json::array()}});
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(consoleHas("dataChannel没有open，不发消息"));
    EXPECT_TRUE(consoleHas("dataChannel状态,null"));
    EXPECT_EQ(opened, 0);
}

TEST_F(RTCClassTest, ViewersChannelOpeningSendsDataChannelOkThenRunsTheOpenCallback)
{
    init();
    peer->ownChannel->setState(DataChannelState::Open);
    auto channel = openPeerChannel(DataChannelState::Connecting);
    EXPECT_EQ(opened, 0);
    channel->setState(DataChannelState::Open);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rtc.dataChannelState(), DataChannelState::Open);
    ASSERT_EQ(sent().size(), 1);
    const QRegularExpression frame(
        R"(^\{"msgType":"dataChannelOk","requestId":"[A-Za-z0-9]{8}","data":\{"msg":"ok"\}\}$)");
    EXPECT_TRUE(frame.match(sent()[0]).hasMatch()) << sent()[0].toStdString();
    EXPECT_TRUE(consoleHas("onDataChannelState:open"));
    EXPECT_TRUE(consoleHas("dataChannel连接成功！"));

    rtc.handleDataChannelSend("delayTestResult", "12345678", Json{{"timestamp", 5}, {"password", "hidden"}});
    ASSERT_EQ(sent().size(), 2);
    EXPECT_EQ(sent()[1],
              R"({"msgType":"delayTestResult","requestId":"12345678","data":{"timestamp":5,"password":"hidden"}})");
    for (const QString &line : console())
        EXPECT_FALSE(line.contains("hidden")) << line.toStdString();
}

TEST_F(RTCClassTest, AChannelHandedOverAlreadyOpenCountsAsOpening)
{
    init();
    peer->ownChannel->setState(DataChannelState::Open);
    openPeerChannel(DataChannelState::Open);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(sent().size(), 1);
}

TEST_F(RTCClassTest, MessagesWaitForTheMessageChannelWhenItIsStillConnecting)
{
    init();
    openPeerChannel(DataChannelState::Open);
    rtc.handleDataChannelSend("screenInfoResult", "abcdefgh", Json{{"res", Json::array()}});
    EXPECT_TRUE(sent().isEmpty());
    peer->ownChannel->setState(DataChannelState::Open);
    ASSERT_EQ(sent().size(), 2);
    EXPECT_TRUE(sent()[0].contains("dataChannelOk"));
    EXPECT_TRUE(sent()[1].contains("screenInfoResult"));
}

TEST_F(RTCClassTest, HeldMessagesAreDroppedWhenTheMessageChannelCloses)
{
    init();
    openPeerChannel(DataChannelState::Open);
    peer->ownChannel->setState(DataChannelState::Closed);
    peer->ownChannel->setState(DataChannelState::Open);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(RTCClassTest, MessagesFromTheViewerReachTheCallback)
{
    init();
    auto channel = openPeerChannel();
    channel->receive(R"({"msgType":"screenInfo"})");
    EXPECT_EQ(received, QStringList{R"({"msgType":"screenInfo"})"});
    EXPECT_TRUE(consoleHas("dataChannel收到消息"));
}

// webrtcbin hands a message over the bound on in pieces that look like messages: the first piece is
// refused and nothing after it is read; the channel's closing then ends the session.
TEST_F(RTCClassTest, AMessageOverTheSizeBoundIsRefusedAndItsChannelReadNoMore)
{
    init();
    const struct {
        qsizetype size;
        bool binary;
        bool taken;
    } cases[] = {
        {kMaxMessageBytes, false, true},     {kMaxMessageBytes, true, true},       {kMaxMessageBytes + 1, false, false},
        {kMaxMessageBytes + 1, true, false}, {4 * kMaxMessageBytes, false, false},
    };
    for (const auto &messageCase : cases) {
        SCOPED_TRACE(testing::Message() << messageCase.size << (messageCase.binary ? " binary" : " text"));
        received.clear();
        closeReasons.clear();
        const qsizetype linesBefore = console().size();
        auto channel = openPeerChannel();
        channel->receive(QByteArray(messageCase.size, '{'), messageCase.binary);
        channel->receive(R"({"msgType":"screenInfo"})");  // the next message, or the refused one's last piece
        const QStringList lines = console().mid(linesBefore);
        if (messageCase.taken) {
            ASSERT_EQ(received.size(), 2);
            EXPECT_EQ(received[0].size(), messageCase.size);
            EXPECT_FALSE(channel->closed);
            continue;
        }
        EXPECT_TRUE(received.isEmpty());
        EXPECT_TRUE(channel->closed);
        const QStringList refusals = lines.filter("dataChannel消息过大");
        ASSERT_EQ(refusals.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(refusals[0].contains(QStringLiteral("%1 bytes, at most 65535").arg(messageCase.size)));
        EXPECT_TRUE(lines.filter("dataChannel收到消息").isEmpty());
        channel->setState(DataChannelState::Closed);
        EXPECT_EQ(closeReasons, QStringList{""});
    }
}

TEST_F(RTCClassTest, ClosedChannelAndEndedIceReportAtOnce)
{
    init();
    auto channel = openPeerChannel();
    channel->setState(DataChannelState::Closed);
    EXPECT_EQ(closeReasons, QStringList{""});
    for (IceConnectionState state :
         {IceConnectionState::Checking, IceConnectionState::Connected, IceConnectionState::Completed})
        peer->reportIce(state);
    EXPECT_EQ(closeReasons.size(), 1);
    for (IceConnectionState state :
         {IceConnectionState::Disconnected, IceConnectionState::Failed, IceConnectionState::Closed})
        peer->reportIce(state);
    EXPECT_EQ(closeReasons.size(), 4);
    EXPECT_TRUE(consoleHas("onIceConnectionState:disconnected"));
}

TEST_F(RTCClassTest, TheOfferIsTheDescriptionSetLocally)
{
    EXPECT_FALSE(zarvo::test::run(rtc.handleOffer(3)));
    init();
    const auto offer = zarvo::test::run(rtc.handleOffer(3));
    ASSERT_TRUE(offer);
    ASSERT_TRUE(peer->localDescription);
    EXPECT_EQ(peer->localDescription->sdp, offer->sdp);
    EXPECT_EQ(offer->type, "offer");
    EXPECT_TRUE(consoleHas("创建offer成功"));
    EXPECT_TRUE(consoleHas("设置本地描述成功"));

    peer->failOffer = true;
    EXPECT_FALSE(zarvo::test::run(rtc.handleOffer(3)));
    EXPECT_TRUE(consoleHas("handleOffer错误 --- no offer today"));
}

TEST_F(RTCClassTest, AnswerAndCandidatesGoToThePeerUntilClosed)
{
    init();
    EXPECT_TRUE(zarvo::test::run(rtc.handleAnswer("v=0 answer", 3)));
    EXPECT_EQ(peer->remoteDescription->type, "answer");
    EXPECT_FALSE(zarvo::test::run(rtc.handleAnswer("", 3)));
    EXPECT_TRUE(consoleHas("handleAnswer错误"));
    EXPECT_TRUE(
        zarvo::test::run(rtc.handleAddIceCandidate(IceCandidate{"candidate:1 1 udp 1 127.0.0.1 9 typ host", "0", 0})));
    EXPECT_EQ(peer->candidates.size(), 1);

    rtc.close();
    EXPECT_FALSE(zarvo::test::run(rtc.handleAnswer("v=0 answer", 3)));
    EXPECT_FALSE(zarvo::test::run(rtc.handleAddIceCandidate(IceCandidate{})));
    EXPECT_TRUE(consoleHas("addCandidate错误"));
}

TEST_F(RTCClassTest, CloseClosesTheChannelsThenTheConnectionAndRunsNoCallback)
{
    init();
    auto channel = openPeerChannel();
    const auto ownChannel = peer->ownChannel;
    FakePeerConnection *closedPeer = peer;
    rtc.close();
    EXPECT_TRUE(closedPeer->closed);
    EXPECT_TRUE(ownChannel->closed);
    EXPECT_TRUE(channel->closed);
    // The viewer learns of the end from its channels, so they go while the connection can carry it.
    EXPECT_TRUE(closedPeer->channelsClosedFirst);
    EXPECT_EQ(rtc.peerConnection(), nullptr);
    EXPECT_EQ(rtc.dataChannel(), nullptr);
    channel->setState(DataChannelState::Closed);
    EXPECT_TRUE(closeReasons.isEmpty());
    EXPECT_TRUE(consoleHas("===close==="));
    rtc.close();  // a second close is harmless
}

TEST_F(RTCClassTest, ASessionEndingWithoutARelayAddressFromItsTurnServerSaysSo)
{
    const auto traces = [this] {
        return std::count_if(console().cbegin(), console().cend(), [](const QString &line) {
            return line.contains("no relay address from the TURN server during the session --- turn:127.0.0.1:3478");
        });
    };
    init();
    emit peer->iceCandidate({"candidate:1 1 UDP 2015364095 127.0.0.1 57131 typ host", "video0", 0});
    rtc.close();
    EXPECT_EQ(traces(), 1);

    RTCClass relayed("viewer-2", "CTRL0002", {}, {}, {}, fakePeers());
    zarvo::test::run(relayed.init("turn:127.0.0.1:3478", "user", "s3cret"));
    emit peer->iceCandidate(
        {"candidate:5 1 UDP 16777215 127.0.0.1 50000 typ relay raddr 0.0.0.0 rport 0", "video0", 0});
    relayed.close();
    EXPECT_EQ(traces(), 1);
}

}  // namespace
}  // namespace zarvo::rtc
