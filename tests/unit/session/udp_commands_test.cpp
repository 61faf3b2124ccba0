// What a datagram from the UDP server's address may do. Its source address is all it has, and anyone on
// the path can forge that: so only the screen wall's commands are taken, and a delay test while a
// session is live. Each datagram goes in through the channel of a started service, as one off the
// socket would.
#include "core/deployment_settings.h"
#include "core/time_lock.h"
#include "dispatch_fixture.h"

#include <QHostAddress>
#include <QNetworkDatagram>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class UdpCommandsTest : public test::DispatchTest {
protected:
    UdpCommandsTest()
    {
        resetLocksForTesting();
        store().udpIp.set(QStringLiteral("127.0.0.1"));
        state.commands().screenWall().setHandlers(
            {[this](const Json &config) { configs.append(config); }, [this] { ++fetches; }});
    }

    // A datagram from the server's address and port.
    void fromServer(const QByteArray &text)
    {
        QNetworkDatagram datagram(text);
        datagram.setSender(QHostAddress(QStringLiteral("127.0.0.1")), DeploymentSettings::instance().udpPort());
        state.udp().receiveDatagram(datagram, text.size());
        advance(0ms);
    }
    qsizetype consoleCount(const QString &fragment) const
    {
        return std::count_if(console().begin(), console().end(),
                             [&](const QString &line) { return line.contains(fragment); });
    }

    QList<Json> configs;
    int fetches = 0;
};

// Every kind a viewer may send on its data channel, with fields that would make it act there.
constexpr const char *kRefusedOverUdp[] = {
    R"({"msgType":"remoteCmd","data":{"type":"mouseMove","x":0.5,"y":0.5,"screenid":0}})",
    R"({"msgType":"remoteCmd","data":{"type":"mouseScroll","dx":1,"dy":2}})",
    R"({"msgType":"remoteCmd","data":{"type":"mouseLeftButtonPress"}})",
    R"({"msgType":"remoteCmd","data":{"type":"mouseLeftButtonRelease"}})",
    R"({"msgType":"remoteCmd","data":{"type":"mouseRightButtonPress"}})",
    R"({"msgType":"remoteCmd","data":{"type":"mouseRightButtonRelease"}})",
    R"({"msgType":"remoteCmd","data":{"type":"mouseMiddleButtonPress"}})",
    R"({"msgType":"remoteCmd","data":{"type":"mouseMiddleButtonRelease"}})",
    R"({"msgType":"remoteCmd","data":{"type":"keyboardPressKey","key":[50]}})",
    R"({"msgType":"remoteCmd","data":{"type":"keyboardReleaseKey","key":[50]}})",
    R"({"msgType":"remoteCmd","data":{"type":"copyToClipboard","text":"rm -rf ~"}})",
    R"({"msgType":"remoteCmd","data":{"type":"copyToClipboardAndCtrlV","text":"rm -rf ~\n","delay":0}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneMouseDown","points":{"arr":[{"x":1,"y":2,"d":3}]}}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneMouseMove","points":[1]}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneMouseUp","points":{"arr":[{"x":1,"y":2,"d":3,"end":true}]}}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneVolumeUp"}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneVolumeDown"}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneVolumeShow"}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneBackButton"}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneHomeButton"}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneMenuButton"}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneScreenLock"}})",
    R"({"msgType":"remoteCmd","data":{"type":"phoneClipboard","txt":"rm -rf ~"}})",
    R"({"msgType":"screenInfo","data":{}})",
    R"({"msgType":"changeResolutionRatio","data":{"val":540}})",
    R"({"msgType":"changeMaxFramerate","data":{"val":5}})",
    R"({"msgType":"changeMaxBitrate","data":{"val":100}})",
    R"({"msgType":"changeMinBitrate","data":{"val":100}})",
    R"({"msgType":"changeRtcParamsBatch","data":{"maxBitrate":100}})",
    R"({"msgType":"changeVideoContentHint","data":{"val":"motion"}})",
    R"({"msgType":"changeAudioContentHint","data":{"val":"speech"}})",
    R"({"msgType":"changeDegradationPreference","data":{"val":"balanced"}})",
    R"({"msgType":"changePrivacyScreen","data":{"mode":1,"txt":"","img":""}})",
    R"({"msgType":"changeParsecVddDisplay","data":{"val":2}})",
    R"({"msgType":"fileTransfer","data":{"key":1,"name":"x.desktop"}})",
    R"({"msgType":"startRtcResult","data":{}})",
    R"({"msgType":"remoteCmd")",
};

TEST_F(UdpCommandsTest, AForgedDatagramOfEveryOtherKindDoesNothing)
{
    context().fileChunks.add(1, DecodedFrame{QByteArray("[Desktop Entry]"), QStringLiteral(R"({"key":1})")});
    const Json paramsBefore = context().rtcParams;
    for (const char *text : kRefusedOverUdp) {
        SCOPED_TRACE(text);
        fromServer(text);
        advance(1s);  // past the longest delay a command could start
        EXPECT_TRUE(native().calls().isEmpty());
        EXPECT_TRUE(peer->sent.isEmpty());
    }
    EXPECT_EQ(context().rtcParams, paramsBefore);
    EXPECT_TRUE(context().fileChunks.contains(1)) << "the chunks wait for the viewer's own fileTransfer";
    EXPECT_FALSE(memoryLog().contains("sendMessageToAllClients")) << "no scroll, no toast for the UI process";
    EXPECT_EQ(state.udp().droppedDatagrams(), 0) << "each came from the server's address and port";
    EXPECT_EQ(consoleCount("handleMsg"), 0) << "no datagram reached a handler";
    EXPECT_FALSE(failed());
    EXPECT_EQ(state.commands().refusedDatagrams(), std::size(kRefusedOverUdp));
    // Traced at the 1st, 2nd, 4th, … refusal, and never with what the sender wrote but our own names.
    EXPECT_EQ(consoleCount("UDP command refused"), 6);
    EXPECT_TRUE(consoleHas("remoteCmd: over UDP only the screen wall's commands are taken"));
    EXPECT_FALSE(consoleHas("rm -rf"));
}

TEST_F(UdpCommandsTest, TheScreenWallCommandsAndADelayTestForALiveSessionAreTaken)
{
    ScreenWallControl &wall = state.commands().screenWall();
    fromServer(R"({"msgType":"startHandleScreenWallConfig"})");
    EXPECT_TRUE(wall.screenWallActive());
    EXPECT_EQ(fetches, 1);
    fromServer(R"({"msgType":"updateScreenWallConfig","data":{"scale":30}})");
    fromServer(R"({"msgType":"stopHandleScreenWallConfig"})");
    EXPECT_FALSE(wall.screenWallActive());
    EXPECT_EQ(configs, (QList<Json>{{{"scale", 30}}, {{"setimg", "none"}}}));

    fromServer(R"({"msgType":"delayTest","data":{"id":7}})");
    ASSERT_EQ(peer->sent.size(), 1);
    EXPECT_EQ(peer->sent[0].first, "delayTestResult");
    EXPECT_EQ(peer->sent[0].second["id"], 7);

    // With no live session a delay test over UDP is refused like any other kind.
    context().rtcMap.clear();
    fromServer(R"({"msgType":"delayTest","data":{"id":8}})");
    EXPECT_EQ(state.commands().refusedDatagrams(), 1);
    EXPECT_TRUE(native().calls().isEmpty());
    EXPECT_FALSE(failed());
}

}  // namespace
}  // namespace zarvo
