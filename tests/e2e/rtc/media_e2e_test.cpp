#include "media_stage.h"
#include "rtc/gst_elements.h"
#include "wait.h"

#include <QUrlQuery>

namespace zarvo::rtc {
namespace {

using test::MediaStage;

// The device side (this process) against headless Chromium through the local service: real capture,
// real encoders, real ICE over loopback, coturn.
class MediaEndToEndTest : public zarvo::test::AgentTest {
protected:
    void SetUp() override { ASSERT_TRUE(stage.problem().isEmpty()) << stage.problem().toStdString(); }

    int openController(const QString &query)
    {
        const int page = stage.browser->open(stage.pageUrl(query));
        EXPECT_TRUE(stage.browser->waitFor(page, "zarvo.status !== 'connecting'", std::chrono::seconds(20)));
        return page;
    }
    bool screensShowing(int page, int screens, const QString &size)
    {
        return stage.browser->waitFor(
            page,
            QStringLiteral("Object.values(zarvo.screens).filter(s => s.frames > 5 && `${s.width}x${s.height}` === '%1')"
                           ".length === %2")
                .arg(size)
                .arg(screens));
    }
    bool noSessionLeft()
    {
        return zarvo::test::waitUntil([&] { return stage.device->rtcMap().empty(); }, std::chrono::seconds(15));
    }
    bool nothingLeftRunning()
    {
        return zarvo::test::waitUntil([] { return liveElements().isEmpty(); }, std::chrono::seconds(10));
    }
    // What the page and the device side said, for a failure message.
    std::string diagnostics(int page)
    {
        QStringList device;
        for (const QString &line : console()) {
            if (!line.contains("创建offer成功"))
                device.append(line.left(300));
        }
        return "page: " +
               stage.browser
                   ->eval(page, "return `${zarvo.status} ${zarvo.iceState}\n` + "
                                "document.getElementById('log').textContent;")
                   .dump() +
               "\ndevice:\n" + device.mid(std::max<qsizetype>(0, device.size() - 60)).join('\n').toStdString();
    }
    QString streamIdOfScreen(int screenIndex) const
    {
        for (const ScreenStream &screen : stage.device->screenStreams()) {
            if (!screen.isAudio && screen.screenIndex == screenIndex)
                return screen.stream->id();
        }
        return {};
    }

    MediaStage stage;
};

TEST_F(MediaEndToEndTest, ControllerSeesEachScreenHearsTheSoundAndTalksBothWays)
{
    const int page = openController("screens=0,1&resolutionRatio=1080");
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk")) << stage.browser->log().toStdString();
    ASSERT_TRUE(screensShowing(page, 2, "960x1080"));

    // Each video is its own screen: the stream id the page sees is the id the capture reports.
    const Json screens = stage.browser->eval(page, "return zarvo.screens;");
    ASSERT_TRUE(screens.contains(toStd(streamIdOfScreen(0)))) << screens.dump();
    EXPECT_LT(test::colourDistance(test::colourOf(toQString(screens[toStd(streamIdOfScreen(0))]["colour"])),
                                   MediaStage::kLeftColour),
              60);
    EXPECT_LT(test::colourDistance(test::colourOf(toQString(screens[toStd(streamIdOfScreen(1))]["colour"])),
                                   MediaStage::kRightColour),
              60);

    EXPECT_TRUE(stage.browser->waitFor(page, "(await zarvo.stats()).audio?.audioLevel > 0.01"));
    EXPECT_EQ(stage.browser->eval(page, "return zarvo.audioTracks;"), 1);

    // Both channels carry messages: the page's to the device, the device's "MessageChannel" back.
    stage.browser->eval(page, "return zarvo.send('delayTest', {id: 7});");
    ASSERT_TRUE(
        stage.browser->waitFor(page, "zarvo.received.some(m => m.msgType === 'delayTestResult' && m.data.id === 7)"));
    EXPECT_TRUE(stage.device->controllerMessages.join('\n').contains("\"delayTest\""));
    EXPECT_EQ(stage.browser->eval(page, "return zarvo.received[0].msgType;"), "dataChannelOk");
    // Whether "MessageChannel" was still connecting when the page's channel opened (then the first
    // message waited for it instead of being lost).
    RecordProperty("firstMessageHeld", consoleHas("message held") ? "yes" : "no");

    // A height request scales both pictures down on the fly.
    stage.browser->eval(page, "return zarvo.send('changeResolutionRatio', {val: 540});");
    EXPECT_TRUE(screensShowing(page, 2, "480x540"));

    stage.browser->eval(page, "zarvo.leave(); return true;");
    EXPECT_TRUE(noSessionLeft());
    EXPECT_TRUE(nothingLeftRunning()) << QStringList(liveElements().keys()).join(' ').toStdString();
}

TEST_F(MediaEndToEndTest, TwoControllersShareOneCapturePerScreen)
{
    const int first = openController("screens=0");
    const int second = openController("screens=1");
    ASSERT_TRUE(stage.browser->waitFor(first, "zarvo.dataChannelOk"));
    ASSERT_TRUE(stage.browser->waitFor(second, "zarvo.dataChannelOk"));
    EXPECT_TRUE(screensShowing(first, 1, "960x1080"));
    EXPECT_TRUE(screensShowing(second, 1, "960x1080"));
    const auto live = liveElements();
    EXPECT_EQ(live.value("ximagesrc"), 2);
    EXPECT_EQ(live.value("pulsesrc"), 1);
    EXPECT_EQ(live.value("webrtcbin"), 2);

    stage.browser->eval(first, "zarvo.leave(); return true;");
    EXPECT_TRUE(zarvo::test::waitUntil([&] { return stage.device->rtcMap().size() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(liveElements().value("ximagesrc"), 2);  // the other session still watches
    EXPECT_TRUE(stage.browser->waitFor(second, "Object.values(zarvo.screens)[0].frames > 60"));

    stage.browser->eval(second, "zarvo.leave(); return true;");
    EXPECT_TRUE(noSessionLeft());
    EXPECT_TRUE(nothingLeftRunning()) << QStringList(liveElements().keys()).join(' ').toStdString();
}

TEST_F(MediaEndToEndTest, RelayOnlyControllerConnectsThroughTurn)
{
    const int page = openController("screens=0&policy=relay&" + stage.turnQuery());
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk")) << diagnostics(page);
    EXPECT_TRUE(screensShowing(page, 1, "960x1080"));
    EXPECT_EQ(stage.browser->eval(page, "return (await zarvo.stats()).pair.local;"), "relay");
    // The device reached coturn with its percent-encoded credentials as well.
    EXPECT_TRUE(stage.device->localCandidates.join('\n').contains("typ relay"));
}

TEST_F(MediaEndToEndTest, AControllerThatNeverOpensItsChannelIsClosedWithItsPeer)
{
    const int page = openController("screens=0&noChannel=1");
    ASSERT_TRUE(screensShowing(page, 1, "960x1080"));
    ASSERT_EQ(stage.device->rtcMap().size(), 1u);
    const auto &[controller, rtc] = *stage.device->rtcMap().begin();
    EXPECT_NE(rtc->dataChannelState(), DataChannelState::Open);
    EXPECT_TRUE(stage.device->openedSessions.isEmpty());

    const QString ended = controller;
    stage.device->endSession(ended);
    EXPECT_TRUE(nothingLeftRunning()) << QStringList(liveElements().keys()).join(' ').toStdString();
    EXPECT_TRUE(stage.browser->waitFor(page, "['disconnected', 'failed', 'closed'].includes(zarvo.iceState)",
                                       std::chrono::seconds(40)));
    EXPECT_TRUE(stage.device->closeReportMs.isEmpty());
}

TEST_F(MediaEndToEndTest, AClosedChannelOrAGonePeerIsReportedAtOnce)
{
    const int first = openController("screens=0");
    ASSERT_TRUE(stage.browser->waitFor(first, "zarvo.dataChannelOk"));
    qint64 before = stage.device->clock.elapsed();
    stage.browser->eval(first, "zarvo.closeControlChannel(); return true;");
    ASSERT_TRUE(
        zarvo::test::waitUntil([&] { return !stage.device->closeReportMs.isEmpty(); }, std::chrono::seconds(5)));
    EXPECT_LT(stage.device->closeReportMs.last() - before, 2000);
    EXPECT_TRUE(noSessionLeft());

    const int second = openController("screens=1");
    ASSERT_TRUE(stage.browser->waitFor(second, "zarvo.dataChannelOk"));
    const qsizetype reports = stage.device->closeReportMs.size();
    before = stage.device->clock.elapsed();
    stage.browser->eval(second, "zarvo.closePeer(); return true;");  // the transport goes, signalling stays
    ASSERT_TRUE(
        zarvo::test::waitUntil([&] { return stage.device->closeReportMs.size() > reports; }, std::chrono::seconds(15)))
        << diagnostics(second);
    RecordProperty("reportAfterPeerClosedMs", int(stage.device->closeReportMs.last() - before));
    EXPECT_TRUE(noSessionLeft());
    EXPECT_TRUE(nothingLeftRunning());
}

}  // namespace
}  // namespace zarvo::rtc
