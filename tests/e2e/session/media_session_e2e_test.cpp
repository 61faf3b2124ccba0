#include "agent_session_fixture.h"
#include "record_streams.h"
#include "rtc/gst_elements.h"
#include "session/status_file.h"
#include "tone_player.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using rtc::test::DeviceHarness;
using rtc::test::MediaStage;

// Who plays the device of a media session.
enum class Device {
    Harness,  // the media layer alone in this process, which a case can look inside
    Agent,    // the whole agent, its service started as systemd starts it
};

// Media sessions end to end: headless Chromium as the viewer through the local service, coturn,
// real capture, encoders and ICE, against each device. The cases ask the device through the helpers
// below, which answer for either; harness() is there only when the device runs in this process, for
// what only it shows (live GStreamer elements, its streams and channels).
class MediaSessionTest : public test::AgentSessionTest, public testing::WithParamInterface<Device> {
protected:
    MediaSessionTest()
        : AgentSessionTest(GetParam() == Device::Harness ? MediaStage::DeviceSide::Harness
                                                         : MediaStage::DeviceSide::Caller)
    {
    }

    void SetUp() override
    {
        if (GetParam() == Device::Agent)
            ASSERT_NO_FATAL_FAILURE(AgentSessionTest::SetUp());
        else
            ASSERT_NO_FATAL_FAILURE(expectMachineReady());
    }

    DeviceHarness *harness() const { return stage.device.get(); }

    // The sessions the device counts: the harness's map, or the list the agent publishes in its status
    // file (refreshed when a session's channel opens and when a session ends).
    qsizetype sessions() const
    {
        if (harness())
            return qsizetype(harness()->rtcMap().size());
        QFile file(device->service().home() + "/state/zarvodesk/status.json");
        const auto status = file.open(QIODevice::ReadOnly) ? parseServiceStatus(file.readAll()) : std::nullopt;
        return status ? status->sessions.size() : -1;
    }
    bool sessionsBecome(qsizetype count) const
    {
        return test::waitUntil([&] { return sessions() == count; }, 15s);
    }
    // Times every screen and the sound were captured.
    int captures() const { return harness() ? harness()->captures : device->countInOutput("handleStream captured"); }
    // What the device printed: the agent's output, or the harness's lines on this process's console.
    QString deviceLines() const { return harness() ? console().join('\n') : device->output(); }
    bool channelOpened() const
    {
        return harness() ? !harness()->openedSessions.isEmpty() : deviceLines().contains("===dataChannelOpenCb===");
    }
    // The candidate lines the device offered (the agent prints them as it sends them).
    QString localCandidates() const { return harness() ? harness()->localCandidates.join('\n') : deviceLines(); }
    // How many times the device heard that a session's channel closed or its peer went.
    int closeReports() const
    {
        return harness() ? int(harness()->closeReportMs.size()) : device->countInOutput("移除rtc");
    }
    // A session whose viewer never opens its channel ends after the session time-out: the agent ends
    // it itself; the harness is told to, as its owner would.
    bool unopenedSessionEnds()
    {
        if (!harness()) {
            return test::waitUntil([&] { return deviceLines().contains("session timed out without an open channel"); },
                                   40s);
        }
        if (harness()->rtcMap().empty())
            return false;
        harness()->endSession(harness()->rtcMap().begin()->first);
        return true;
    }
    // Every GStreamer element of the harness's sessions gone.
    static bool nothingLeftRunning()
    {
        return test::waitUntil([] { return rtc::liveElements().isEmpty(); }, 10s);
    }
    static std::string elementsLeft() { return QStringList(rtc::liveElements().keys()).join(' ').toStdString(); }

    void leave(int page) { stage.browser->eval(page, "zarvo.leave(); return true;"); }
};

TEST_P(MediaSessionTest, AViewerSeesEachScreenHearsTheSoundAndTalksBothWays)
{
    const int page = openViewer("screens=0,1&resolutionRatio=540");
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    // The viewer's first height request already scales both pictures.
    EXPECT_TRUE(screensShowing(page, 2, "480x540")) << diagnostics(page);
    EXPECT_TRUE(channelOpened());

    // Each video is its own monitor: the right one's colour in one, the left one (where the agent's
    // own window opens) in the other.
    const Json screens = stage.browser->eval(page, "return await zarvo.takeColours();");
    QList<int> distancesToRight;
    for (const auto &[id, screen] : screens.items())
        distancesToRight.append(
            rtc::test::colourDistance(rtc::test::colourOf(toQString(screen["colour"])), MediaStage::kRightColour));
    std::sort(distancesToRight.begin(), distancesToRight.end());
    ASSERT_EQ(distancesToRight.size(), 2) << screens.dump();
    EXPECT_LT(distancesToRight[0], 60) << screens.dump();
    EXPECT_GT(distancesToRight[1], 200) << screens.dump();
    if (harness()) {
        // The stream id the page sees is the id the capture reports for that monitor.
        for (const rtc::ScreenStream &screen : harness()->screenStreams()) {
            if (screen.isAudio)
                continue;
            const std::string id = toStd(screen.stream->id());
            ASSERT_TRUE(screens.contains(id)) << screens.dump();
            const unsigned monitorColour = screen.screenIndex == 0 ? MediaStage::kLeftColour : MediaStage::kRightColour;
            EXPECT_LT(rtc::test::colourDistance(rtc::test::colourOf(toQString(screens[id]["colour"])), monitorColour),
                      60);
        }
    }
    EXPECT_TRUE(stage.browser->waitFor(page, "(await zarvo.stats()).audio?.audioLevel > 0.01"));
    EXPECT_EQ(stage.browser->eval(page, "return zarvo.audioTracks;"), 1);
    // The browser agreed to show screen frames as soon as they are decoded.
    EXPECT_EQ(stage.browser->eval(page, "return zarvo.answerSdp.includes('rtp-hdrext/playout-delay');"), true);

    // The device's offer bounds the messages the page may send.
    EXPECT_EQ(stage.browser->eval(page, "return zarvo.maxMessageSize();"), 65535);
    // Both channels carry messages: the page's to the device, the device's "MessageChannel" back.
    EXPECT_EQ(stage.browser->eval(page, "return zarvo.received[0].msgType;"), "dataChannelOk");
    stage.browser->eval(page, "return zarvo.send('delayTest', {id: 7});");
    ASSERT_TRUE(
        stage.browser->waitFor(page, "zarvo.received.some(m => m.msgType === 'delayTestResult' && m.data.id === 7)"))
        << diagnostics(page);
    if (harness())
        EXPECT_TRUE(harness()->viewerMessages.join('\n').contains("\"delayTest\""));
    // Whether "MessageChannel" was still connecting when the page's channel opened (then the first
    // message waited for it instead of being lost).
    RecordProperty("firstMessageHeld", deviceLines().contains("message held") ? "yes" : "no");

    // A height request during the session scales both pictures on the fly.
    stage.browser->eval(page, "return zarvo.send('changeResolutionRatio', {val: 1080});");
    EXPECT_TRUE(screensShowing(page, 2, "960x1080")) << diagnostics(page);

    leave(page);
    EXPECT_TRUE(sessionsBecome(0)) << diagnostics(page);
    if (harness())
        EXPECT_TRUE(nothingLeftRunning()) << elementsLeft();
    // Nothing of the session's secrets reaches the device's console.
    EXPECT_FALSE(deviceLines().contains(MediaStage::kPassword));
    EXPECT_FALSE(deviceLines().contains(MediaStage::kTurnPassword));
}

TEST_P(MediaSessionTest, TwoViewersShareOneCaptureAndEachLeavesOnItsOwn)
{
    const qint64 idleKiB = device ? device->residentKiB() : 0;
    const int first = openViewer("screens=0");
    ASSERT_TRUE(stage.browser->waitFor(first, "zarvo.dataChannelOk", 40s)) << diagnostics(first);
    const int second = openViewer("screens=1");
    ASSERT_TRUE(stage.browser->waitFor(second, "zarvo.dataChannelOk", 40s)) << diagnostics(second);
    EXPECT_TRUE(screensShowing(first, 1, "960x1080"));
    EXPECT_TRUE(screensShowing(second, 1, "960x1080"));
    EXPECT_TRUE(sessionsBecome(2));
    EXPECT_EQ(captures(), 1);  // both screens and the sound, once
    if (harness()) {
        const auto live = rtc::liveElements();
        EXPECT_EQ(live.value("screen capture"), 2);
        EXPECT_EQ(live.value("pulsesrc"), 1);
        EXPECT_EQ(live.value("webrtcbin"), 2);
    }

    leave(first);
    EXPECT_TRUE(sessionsBecome(1));
    if (harness())
        EXPECT_EQ(rtc::liveElements().value("screen capture"), 2);  // the other session still watches
    // The other viewer keeps its picture: a change of its screen still reaches it.
    const int framesBefore = stage.browser->eval(second, "return Object.values(zarvo.screens)[0].frames;").get<int>();
    stage.scene->fill(1, 0x00ff00);
    EXPECT_TRUE(
        stage.browser->waitFor(second, QStringLiteral("Object.values(zarvo.screens)[0].frames > %1").arg(framesBefore)))
        << diagnostics(second);

    leave(second);
    EXPECT_TRUE(sessionsBecome(0));
    if (harness())
        EXPECT_TRUE(nothingLeftRunning()) << elementsLeft();
    if (device) {
        test::pumpEvents(2s);
        // Reported, not judged: the sanitizer build keeps freed memory in quarantine.
        RecordProperty("idleRssKiB", QString::number(idleKiB).toStdString());
        RecordProperty("afterSessionsRssKiB", QString::number(device->residentKiB()).toStdString());
    }
}

TEST_P(MediaSessionTest, ScreensThatDoNotExistGiveSoundOnly)
{
    const int page = openViewer("screens=5");
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    EXPECT_TRUE(stage.browser->waitFor(page, "(await zarvo.stats()).audio?.audioLevel > 0.01"))
        << stage.browser->eval(page, "return await zarvo.stats();").dump() << diagnostics(page);
    EXPECT_EQ(stage.browser->eval(page, "return Object.keys(zarvo.screens).length;"), 0);
}

// Silence costs nothing to send: once the desktop falls silent no more sound packets come, and the
// sound is heard again as soon as it plays again.
TEST_P(MediaSessionTest, SilenceIsNotSentAndSoundIsHeardAgainWhenItComesBack)
{
    const int page = openViewer("screens=0");
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    ASSERT_TRUE(stage.browser->waitFor(page, "(await zarvo.stats())?.audio?.audioLevel > 0.01")) << diagnostics(page);
    stage.tone.reset();
    EXPECT_TRUE(stage.browser->waitFor(page, R"(await (async () => {
        const before = (await zarvo.stats())?.audio?.packetsReceived;
        await new Promise((done) => setTimeout(done, 1000));
        return before !== undefined && (await zarvo.stats())?.audio?.packetsReceived === before;
    })())",
                                       20s))
        << stage.browser->eval(page, "return await zarvo.stats();").dump() << diagnostics(page);
    stage.tone = std::make_unique<rtc::test::TonePlayer>();
    ASSERT_TRUE(stage.tone->playing());
    EXPECT_TRUE(stage.browser->waitFor(page, "(await zarvo.stats()).audio?.audioLevel > 0.01"))
        << stage.browser->eval(page, "return await zarvo.stats();").dump();
}

// A viewer of a silent desktop gets the sound track all the same, the capture stops recording (its
// stream corked at the sound server) until something plays, and a tone that starts then is heard.
TEST_P(MediaSessionTest, AViewerOfASilentDesktopHearsSoundThatStartsLater)
{
    stage.tone.reset();
    const int page = openViewer("screens=0");
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    EXPECT_EQ(stage.browser->eval(page, "return zarvo.audioTracks;"), 1);
    // The harness runs on the manual clock: time goes on for the capture's hangover, no faster than the
    // viewer's reports come.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            if (harness())
                advance(10ms);
            return rtc::test::recordStreams() == rtc::test::RecordStreams{1, 1};
        },
        20s))
        << rtc::test::recordStreams().streams << " record streams, " << rtc::test::recordStreams().corked << " corked";
    stage.tone = std::make_unique<rtc::test::TonePlayer>();
    ASSERT_TRUE(stage.tone->playing());
    EXPECT_TRUE(stage.browser->waitFor(page, "(await zarvo.stats()).audio?.audioLevel > 0.01"))
        << stage.browser->eval(page, "return await zarvo.stats();").dump() << diagnostics(page);
}

TEST_P(MediaSessionTest, ARelayOnlyViewerConnectsThroughTheTurnServer)
{
    // The agent's TURN settings come from the service's encrypted configuration answer, the
    // harness's from the session's parameters.
    const int page = openViewer("screens=0&policy=relay&" + stage.turnQuery());
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    EXPECT_TRUE(screensShowing(page, 1, "960x1080"));
    EXPECT_EQ(stage.browser->eval(page, "return (await zarvo.stats()).pair.local;"), "relay");
    // The device reached coturn with its percent-encoded credentials as well.
    EXPECT_TRUE(localCandidates().contains("typ relay"));
}

// The agent gives a viewer 10 s to open its channel instead of 30 (the deployment's sessionTimeout):
// the same drop, 20 s sooner. The 30 s default is RemoteSessionsTest's, on the manual clock.
class UnopenedChannelTest : public MediaSessionTest {
protected:
    UnopenedChannelTest() { deviceSettings = Json{{"sessionTimeout", "10"}}; }
};

TEST_P(UnopenedChannelTest, AViewerThatNeverOpensItsChannelIsDroppedWithItsConnection)
{
    // A still screen sends a frame only now and then: this one changes, so that its picture shows
    // well before the time-out.
    QTimer changes;
    QObject::connect(&changes, &QTimer::timeout, [&, step = 0]() mutable {
        stage.scene->fill(0, ++step % 2 ? MediaStage::kLeftColour : MediaStage::kRightColour);
    });
    changes.start(100);
    const int page = openViewer("screens=0&noChannel=1");
    ASSERT_TRUE(screensShowing(page, 1, "960x1080")) << diagnostics(page);
    changes.stop();
    EXPECT_FALSE(channelOpened());
    if (harness()) {
        ASSERT_EQ(harness()->rtcMap().size(), 1u);
        EXPECT_NE(harness()->rtcMap().begin()->second->dataChannelState(), rtc::DataChannelState::Open);
    }

    ASSERT_TRUE(unopenedSessionEnds()) << diagnostics(page);
    if (harness())
        EXPECT_TRUE(nothingLeftRunning()) << elementsLeft();
    // The device stopped sending: the viewer's connection goes down.
    EXPECT_TRUE(stage.browser->waitFor(page, "['disconnected', 'failed', 'closed'].includes(zarvo.iceState)", 40s))
        << diagnostics(page);
    // A session the device ended itself is not reported to it as closed.
    EXPECT_EQ(closeReports(), 0);
}

// A viewer that ignores the device's bound (its page raised it in the offer it took) sends a message
// over it right after one at the bound: the first is answered; the second, which webrtcbin hands
// over in pieces, is refused before anything reads it, and its channel's closing ends the session.
TEST_P(MediaSessionTest, AMessageOverTheSizeBoundIsRefusedWholeAndEndsTheSession)
{
    const int page = openViewer("screens=0&maxMessageSize=262144");
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    const Json sent = stage.browser->eval(page, R"(
        const delayTest = (id, size) => {
          const head = `{"msgType":"delayTest","requestId":"abcdefgh","data":{"id":${id},"pad":"`;
          return head + 'x'.repeat(size - head.length - 3) + '"}}';
        };
        return [zarvo.sendText(delayTest(8, 65535)), zarvo.sendText(delayTest(9, 200000))];)");
    ASSERT_EQ(sent, Json::array({true, true}));
    EXPECT_TRUE(
        stage.browser->waitFor(page, "zarvo.received.some(m => m.msgType === 'delayTestResult' && m.data.id === 8)"))
        << diagnostics(page);
    ASSERT_TRUE(test::waitUntil([&] { return closeReports() == 1; }, 10s)) << diagnostics(page);
    EXPECT_TRUE(sessionsBecome(0));
    EXPECT_TRUE(stage.browser->waitFor(page, "zarvo.closedAt.ControlChannel", 10s)) << diagnostics(page);

    const QString lines = deviceLines();
    EXPECT_EQ(lines.count("dataChannel消息过大"), 1) << diagnostics(page);
    EXPECT_FALSE(lines.contains("jsonDecode错误"));
    EXPECT_FALSE(stage.browser->eval(page, "return zarvo.received.some(m => m.data?.id === 9);").get<bool>());
}

TEST_P(MediaSessionTest, AClosedChannelOrAGonePeerIsReportedAtOnce)
{
    const int first = openViewer("screens=0");
    ASSERT_TRUE(stage.browser->waitFor(first, "zarvo.dataChannelOk", 40s)) << diagnostics(first);
    QElapsedTimer sinceClose;
    sinceClose.start();
    stage.browser->eval(first, "zarvo.closeControlChannel(); return true;");
    ASSERT_TRUE(test::waitUntil([&] { return closeReports() == 1; }, 5s)) << diagnostics(first);
    EXPECT_LT(sinceClose.elapsed(), 2000);
    EXPECT_TRUE(sessionsBecome(0));

    const int second = openViewer("screens=1");
    ASSERT_TRUE(stage.browser->waitFor(second, "zarvo.dataChannelOk", 40s)) << diagnostics(second);
    sinceClose.restart();
    stage.browser->eval(second, "zarvo.closePeer(); return true;");  // the transport goes, signalling stays
    ASSERT_TRUE(test::waitUntil([&] { return closeReports() == 2; }, 15s)) << diagnostics(second);
    RecordProperty("reportAfterPeerClosedMs", int(sinceClose.elapsed()));
    EXPECT_TRUE(sessionsBecome(0));
    if (harness())
        EXPECT_TRUE(nothingLeftRunning()) << elementsLeft();
}

std::string deviceName(const testing::TestParamInfo<Device> &info)
{
    return info.param == Device::Harness ? "Harness" : "Agent";
}

INSTANTIATE_TEST_SUITE_P(Devices, MediaSessionTest, testing::Values(Device::Harness, Device::Agent), deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, UnopenedChannelTest, testing::Values(Device::Harness, Device::Agent), deviceName);

}  // namespace
}  // namespace zarvo
