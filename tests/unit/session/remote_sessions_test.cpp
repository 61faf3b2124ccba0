#include "core/controller.h"
#include "core/deployment_settings.h"
#include "rtc/fake/fake_peer_connection.h"
#include "rtc/media_stream.h"
#include "session/connect_state.h"
#include "test_environment.h"
#include "wait.h"

#include <QtEndian>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using rtc::FakeDataChannel;
using rtc::FakePeerConnection;
using DataChannelState = rtc::DataChannelState;

rtc::ScreenStream fakeStream(const QString &id, int screenIndex, bool isAudio)
{
    auto stream = std::make_shared<rtc::MediaStream>(id);
    stream->addTrack(std::make_shared<rtc::MediaStreamTrack>(isAudio ? rtc::MediaKind::Audio : rtc::MediaKind::Video,
                                                             id + "-track", nullptr));
    return rtc::ScreenStream{stream, screenIndex, isAudio};
}

QByteArray chunkFrame(const QByteArray &header, const QByteArray &payload)
{
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(header.size()), frame.data());
    return frame + header + payload;
}

// Session start and end in the service process over fake peer connections; the captured streams are
// already there, so no capture runs.
class RemoteSessionsTest : public test::AgentTest {
protected:
    RemoteSessionsTest()
    {
        store().isSystemRun.set(true);
        store().deskUserUuid.set("AB12CD34");
        context().onlineAccount.start("AB12CD34", "pw-online", FakePlatform::kDesktopUid);
        test::run(state.init());
        state.sessions().setPeerConnectionFactory([this](const rtc::RtcConfiguration &configuration) {
            auto peer = std::make_unique<FakePeerConnection>(configuration);
            peers.append(peer.get());
            return peer;
        });
        state.context().handleMsg = [this](const QString &command, CommandSource) { commands.append(command); };
        state.context().screenStreams = {fakeStream("screen-0", 0, false), fakeStream("screen-1", 1, false),
                                         fakeStream("sound", -1, true)};
    }

    Controller &store() { return Controller::instance(); }
    SessionContext &context() { return state.context(); }
    QString memoryLog() { return store().logList.get().join('\n'); }

    // A go-ahead from the signalling server for viewer `sender`.
    void startSession(const QString &sender, Json extra = Json::object())
    {
        Json data{{"sender", toStd(sender)},
                  {"deskUserUuid", "CTRL0001"},
                  {"selectScreen", Json::array({1})},
                  {"forceUseMasterTurnserver", true},
                  {"turnServer", R"({"urls":"turn:127.0.0.1:3478","username":"u","credential":"secret-c"})"},
                  {"maxBitrate", 2.5},
                  {"maxFramerate", 30}};
        data.update(extra);
        state.sessions().handleWsStartRtcResult(Json{{"code", 0}, {"data", data}});
        test::pumpEvents(50ms);
    }
    // The viewer opens its channel on the newest peer connection.
    std::shared_ptr<FakeDataChannel> openViewerChannel()
    {
        auto channel = std::make_shared<FakeDataChannel>("viewer", DataChannelState::Open);
        peers.last()->openPeerChannel(channel);
        return channel;
    }

    QList<FakePeerConnection *> peers;
    QStringList commands;
    ConnectState state{Controller::instance(), [](int) {}};
};

TEST_F(RemoteSessionsTest, AGoAheadBuildsTheSessionWithTheSelectedScreensAndTheInitialParameters)
{
    startSession("ctrl-a");
    ASSERT_EQ(peers.size(), 1);
    FakePeerConnection &peer = *peers[0];
    EXPECT_EQ(peer.configuration.iceServers[0].username, "u");
    EXPECT_EQ(peer.configuration.iceServers[0].credential, "secret-c");
    // The sound first (list order), then only screen 1.
    EXPECT_EQ(peer.addedStreams, QStringList({"screen-1", "sound"}));
    ASSERT_TRUE(peer.localDescription.has_value());
    for (const auto &sender : peer.senders) {
        EXPECT_EQ(sender->parameters.encodings[0].maxBitrate, 2500000);
        EXPECT_EQ(sender->parameters.encodings[0].maxFramerate, 30);
    }
    // No signalling client in this test: the offer has nowhere to go.
    EXPECT_TRUE(consoleHas("ws错误"));
    EXPECT_FALSE(consoleHas("secret-c"));
    EXPECT_EQ(context().sender, "ctrl-a");
    EXPECT_EQ(context().selectScreen, QList<int>{1});
}

TEST_F(RemoteSessionsTest, TheTurnServerComesFromTheStoreUnlessTheSessionForcesOne)
{
    store().turnServer.set({{"urls", "turn:main.example:3478"}, {"username", "m"}, {"credential", "mc"}});
    store().customTurnServer.set(
        {{"open", true}, {"urls", "turn:own.example:3478"}, {"username", "o"}, {"credential", "oc"}});
    startSession("ctrl-a", Json{{"forceUseMasterTurnserver", false}});
    store().customTurnServer.set(
        {{"open", false}, {"urls", "turn:own.example:3478"}, {"username", "o"}, {"credential", "oc"}});
    startSession("ctrl-b", Json{{"forceUseMasterTurnserver", false}});
    ASSERT_EQ(peers.size(), 2);
    EXPECT_EQ(peers[0]->configuration.iceServers[0].username, "o");
    EXPECT_EQ(peers[1]->configuration.iceServers[0].username, "m");
}

TEST_F(RemoteSessionsTest, RefusalsAndMissingRelaysAreToldAndTheHalfMadeSessionTimesOut)
{
    state.sessions().handleWsStartRtcResult(Json{{"code", 1}, {"msg", "设备忙"}});
    EXPECT_TRUE(context().rtcMap.empty());
    EXPECT_TRUE(memoryLog().contains("设备忙"));

    startSession("ctrl-a", Json{{"turnServer", R"({"urls":""})"}});
    EXPECT_TRUE(peers.isEmpty());
    EXPECT_TRUE(memoryLog().contains("中继服务器为空"));
    ASSERT_EQ(context().rtcMap.size(), 1u);
    advance(29s);
    EXPECT_EQ(context().rtcMap.size(), 1u);
    advance(1s);
    EXPECT_TRUE(context().rtcMap.empty());
    EXPECT_EQ(store().showRtcMap.get(), QVariantMap());
}

TEST_F(RemoteSessionsTest, TheDeploymentCanGiveAViewerLessTimeToOpenItsChannel)
{
    test::ScopedEnv timeout("ZARVODESK_SESSION_TIMEOUT", "7");
    DeploymentSettings::reloadForTesting();
    startSession("ctrl-a");
    ASSERT_EQ(context().rtcMap.size(), 1u);
    advance(6s);
    EXPECT_EQ(context().rtcMap.size(), 1u);
    advance(1s);
    EXPECT_TRUE(context().rtcMap.empty());
    EXPECT_TRUE(consoleHas("session timed out without an open channel"));
}

// No one logged in, a Wayland session, or another user's desktop than the account online serves: the
// viewer learns why, and nothing is captured.
TEST_F(RemoteSessionsTest, WithoutADesktopToServeTheSessionEndsAndTheViewerIsToldWhy)
{
    QStringList breaks;
    context().breakRemote = [&](const QString &remote, const QString &sender, const QString &breakMsg) {
        breaks.append(remote + ' ' + sender + ' ' + breakMsg);
        context().rtcMap.erase(sender);
    };
    context().screenStreams.clear();
    const QVariantMap anotherUsers{{"display", ":1"}, {"user", "other"}, {"uid", FakePlatform::kDesktopUid + 1}};
    const struct {
        FakePlatform::Answer desktop;
        QString told;
    } cases[] = {
        {FakePlatform::Failure{"the active session is a Wayland session"}, "the active session is a Wayland session"},
        {QVariant(anotherUsers), OnlineAccount::otherUsersDesktop()},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.told.toStdString());
        breaks.clear();
        peers.clear();
        native().answer("getDesktopSession", item.desktop);
        startSession("ctrl-a");
        EXPECT_EQ(breaks, QStringList{"CTRL0001 ctrl-a " + item.told});
        EXPECT_TRUE(consoleHas("handleStream catch"));
        ASSERT_EQ(peers.size(), 1);
        EXPECT_FALSE(peers[0]->localDescription.has_value());
        EXPECT_TRUE(context().screenStreams.isEmpty());
    }
}

// The screens read at start-up may be gone by the first session (an X server started again with
// another layout): the capture starts from the list as it is then.
TEST_F(RemoteSessionsTest, TheFirstCaptureReadsTheScreensAgain)
{
    context().screenStreams.clear();
    const auto monitor = [](int id, int x) {
        return QVariantMap{{"id", id},
                           {"size", QVariantMap{{"width", 960}, {"height", 1080}}},
                           {"origin", QVariantMap{{"x", x}, {"y", 0}}},
                           {"scale", 1.0}};
    };
    native().answer("getAllScreenResolutions", QVariant(QVariantList{monitor(0, 0), monitor(1, 960)}));
    ASSERT_EQ(context().display.screenResolutions().size(), 1u);
    startSession("ctrl-a");
    EXPECT_EQ(context().display.screenResolutions().size(), 2u);
}

TEST_F(RemoteSessionsTest, AnOpenChannelSurvivesTheTimeoutAndCarriesCommandsAndFileChunks)
{
    startSession("ctrl-a");
    auto channel = openViewerChannel();
    EXPECT_TRUE(consoleHas("===dataChannelOpenCb==="));
    EXPECT_EQ(native().callsOf("disableVisualEffects").size(), 1);
    EXPECT_TRUE(store().showRtcMap.get().contains("ctrl-a"));
    advance(31s);
    EXPECT_EQ(context().rtcMap.size(), 1u);

    channel->receive(R"({"msgType":"delayTest","data":{"id":1}})");
    EXPECT_EQ(commands, QStringList{R"({"msgType":"delayTest","data":{"id":1}})"});

    channel->receive(chunkFrame(R"({"key":7,"index":0})", "hello"), true);
    channel->receive(chunkFrame(R"({"key":7,"index":1})", "world"), true);
    ASSERT_EQ(context().fileChunks.frames(7).size(), 2);
    EXPECT_EQ(context().fileChunks.frames(7)[1].buffer, "world");

    // Frames that do not hold a header with an integer key are dropped.
    for (const QByteArray &bad : {QByteArray("\x00\x00", 2), chunkFrame("not json", "x"),
                                  chunkFrame(R"({"key":"7"})", "x"), chunkFrame(R"({"index":0})", "x")})
        channel->receive(bad, true);
    EXPECT_EQ(context().fileChunks.keys(), std::vector<qint64>{7});
    EXPECT_EQ(console().filter("jsonDecode错误").size(), 4);
}

TEST_F(RemoteSessionsTest, AnswersAndCandidatesReachOnlyTheirOwnSession)
{
    startSession("ctrl-a");
    test::run(state.sessions().handleWsNativeWebRtcAnswer(
        Json{{"sender", "ctrl-a"}, {"sdp", {{"type", "answer"}, {"sdp", "v=0 answer"}}}}));
    test::run(state.sessions().handleWsNativeWebRtcCandidate(
        Json{{"sender", "ctrl-a"},
             {"candidate", {{"candidate", "candidate:1 1 udp 1 127.0.0.1 5000 typ host"}, {"sdpMLineIndex", 0}}}}));
    test::run(state.sessions().handleWsNativeWebRtcAnswer(Json{{"sender", "nobody"}, {"sdp", {{"sdp", "v=0 other"}}}}));
    test::run(
        state.sessions().handleWsNativeWebRtcCandidate(Json{{"sender", "nobody"}, {"candidate", Json::object()}}));
    ASSERT_TRUE(peers[0]->remoteDescription.has_value());
    EXPECT_EQ(peers[0]->remoteDescription->sdp, "v=0 answer");
    EXPECT_TRUE(consoleHas("设置answer成功"));
    ASSERT_EQ(peers[0]->candidates.size(), 1);
    EXPECT_EQ(peers[0]->candidates[0].sdpMLineIndex, 0);
    EXPECT_FALSE(peers[0]->candidates[0].sdpMid.has_value());
}

TEST_F(RemoteSessionsTest, CapturedStreamsAndUnfinishedFilesStayUntilTheLastSessionEnds)
{
    startSession("ctrl-a");
    startSession("ctrl-b");
    ASSERT_EQ(peers.size(), 2);
    auto streams = context().screenStreams;
    openViewerChannel()->receive(chunkFrame(R"({"key":7,"index":0})", "half a file"), true);

    peers[0]->reportIce(rtc::IceConnectionState::Failed);
    peers[0]->reportIce(rtc::IceConnectionState::Closed);
    test::pumpEvents(20ms);
    EXPECT_EQ(context().rtcMap.size(), 1u);
    EXPECT_EQ(context().screenStreams.size(), 3);
    EXPECT_FALSE(streams[0].stream->getVideoTracks()[0]->ended());
    EXPECT_TRUE(context().fileChunks.contains(7));

    peers[1]->reportIce(rtc::IceConnectionState::Disconnected);
    test::pumpEvents(20ms);
    EXPECT_TRUE(context().rtcMap.empty());
    EXPECT_TRUE(context().screenStreams.isEmpty());
    EXPECT_TRUE(streams[0].stream->getVideoTracks().isEmpty() || streams[0].stream->getVideoTracks()[0]->ended());
    EXPECT_TRUE(context().fileChunks.empty());
    // The closed session's later reports no longer reach the owner.
    EXPECT_EQ(console().filter("移除rtc").size(), 2);
}

}  // namespace
}  // namespace zarvo
