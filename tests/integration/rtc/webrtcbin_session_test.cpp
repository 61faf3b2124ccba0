#include "core/deployment_settings.h"
#include "desktop_scene.h"
#include "pulse_server.h"
#include "rtc/encoder_branch.h"
#include "rtc/gst_elements.h"
#include "rtc/pipeline_retirement.h"
#include "rtc/playout_delay_extension.h"
#include "rtc/rtc_class.h"
#include "rtc/screen_streams.h"
#include "rtc/stream_tuning.h"
#include "test_environment.h"
#include "wait.h"
#include "xvfb_display.h"

#include <QRegularExpression>
#include <QTimer>

#include <thread>

namespace zarvo::rtc {
namespace {

// Another session as the shared capture sees it.
struct CountingSink final : FrameSink {
    void pushFrame(GstBuffer *, GstCaps *) override { ++frames; }
    int wantedFramerate() const override { return CaptureSource::kDefaultFramerate; }
    std::atomic<int> frames{0};
};

// Real capture (Xvfb split into two monitors, a PulseAudio null sink) and real webrtcbin sessions,
// without a remote peer: what the offer says, how sender parameters apply, what is left after.
class WebrtcbinSessionTest : public zarvo::test::AgentTest {
protected:
    WebrtcbinSessionTest() : pulseEnv("PULSE_SERVER", pulse.server()), scene(xvfb.name())
    {
        scene.splitIntoMonitors({QRect(0, 0, 960, 1080), QRect(960, 0, 960, 1080)});
    }

    QList<ScreenStream> capture(const QString &audioInput = "system")
    {
        return zarvo::test::run(
            captureScreenStreams(scene.monitorList(), CaptureSettings{false, audioInput, xvfb.name()}));
    }
    std::unique_ptr<RTCClass> session()
    {
        auto rtc = std::make_unique<RTCClass>("viewer", "CTRL0001", nullptr, nullptr, nullptr);
        zarvo::test::run(rtc->init("turn:127.0.0.1:3478", "zarvo@desk", "p:ss/w%rd"));
        return rtc;
    }

    // Keeps the first screen changing: a still screen sends a frame only now and then.
    void animateFirstScreen()
    {
        const int area = scene.addArea(QRect(100, 100, 200, 200), 0x00ff00);
        QObject::connect(&animation, &QTimer::timeout,
                         [this, area] { scene.fill(area, ++animationStep % 2 ? 0xffff00 : 0x00ff00); });
        animation.start(10);
    }

    zarvo::test::XvfbDisplay xvfb{1920, 1080};
    zarvo::test::PulseServer pulse;
    zarvo::test::ScopedEnv pulseEnv;
    test::DesktopScene scene;
    QTimer animation;
    int animationStep = 0;
};

TEST_F(WebrtcbinSessionTest, OfferCarriesEachSelectedScreenAsItsOwnStreamAndTheSound)
{
    ASSERT_TRUE(xvfb.running() && pulse.running() && scene.ok());
    ASSERT_EQ(scene.monitorList().size(), 2);
    QList<ScreenStream> streams = capture();
    ASSERT_EQ(streams.size(), 3);
    EXPECT_EQ(streams[0].screenIndex, 0);
    EXPECT_EQ(streams[1].screenIndex, 1);
    EXPECT_TRUE(streams[2].isAudio);
    EXPECT_EQ(streams[0].stream->getVideoTracks()[0]->source()->pictureSize(), QSize(960, 1080));

    auto rtc = session();
    addSessionTracks(*rtc->peerConnection(), streams, {1});
    const auto offer = zarvo::test::run(rtc->handleOffer(3));
    ASSERT_TRUE(offer);
    const QString sdp = offer->sdp;
    EXPECT_EQ(sdp.count(QRegularExpression("^m=video", QRegularExpression::MultilineOption)), 1) << sdp.toStdString();
    EXPECT_EQ(sdp.count(QRegularExpression("^m=audio", QRegularExpression::MultilineOption)), 1);
    EXPECT_EQ(sdp.count(QRegularExpression("^m=application", QRegularExpression::MultilineOption)), 1);
    EXPECT_TRUE(sdp.contains("msid:" + streams[1].stream->id())) << sdp.toStdString();
    EXPECT_TRUE(sdp.contains("msid:" + streams[2].stream->id()));
    EXPECT_FALSE(sdp.contains("msid:" + streams[0].stream->id()));
    EXPECT_TRUE(sdp.contains("packetization-mode=1"));
    EXPECT_EQ(sdp.count("a=sendonly"), 2);
    // NACK and RTX on the video section only.
    const QString audioSection = sdp.section("m=audio", 1).section("m=", 0, 0);
    EXPECT_FALSE(audioSection.contains("nack"));
    EXPECT_FALSE(audioSection.contains("ssrc-group"));
    const QString videoSection = sdp.section("m=video", 1).section("m=", 0, 0);
    EXPECT_TRUE(videoSection.contains("nack"));
    // Screen frames are shown as soon as they are decoded.
    EXPECT_TRUE(videoSection.contains(QStringLiteral("a=extmap:12 ") + kPlayoutDelayUri)) << sdp.toStdString();
    // The data channels' bound on a message.
    EXPECT_TRUE(sdp.section("m=application", 1).contains("a=max-message-size:65535\r\n")) << sdp.toStdString();

    rtc->close();
    releaseScreenStreams(streams);
}

// An offer waits for every branch to start, and it can only name a track's ssrc once webrtcbin holds
// the track's caps. Here webrtcbin takes its caps late, as it may when its streaming thread is slow.
TEST_F(WebrtcbinSessionTest, ABranchStartsOnlyOnceWebrtcbinHoldsItsCaps)
{
    QList<ScreenStream> streams = capture();
    ASSERT_FALSE(streams.isEmpty());
    ElementRef pipeline = ElementRef::adopt(makeElement("pipeline"));
    GstElement *webrtcbin = makeElement("webrtcbin");
    gst_bin_add(GST_BIN(pipeline.get()), webrtcbin);
    PadRef sink;  // taken before the pipeline plays, read on its streaming thread after
    std::atomic<int> startedWithCaps{-1};
    EncoderBranch branch(GST_BIN(pipeline.get()), webrtcbin, streams[0].stream->getVideoTracks()[0], "late-caps",
                         VideoCodec::H264, [&] { startedWithCaps = gst_pad_has_current_caps(sink.get()) ? 1 : 0; });
    sink = PadRef::adopt(gst_element_get_static_pad(webrtcbin, "sink_0"));
    ASSERT_TRUE(sink);
    gst_pad_add_probe(
        sink.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad *, GstPadProbeInfo *info, gpointer) {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_CAPS)
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return GST_PAD_PROBE_OK;
        },
        nullptr, nullptr);

    changeState(pipeline.get(), GST_STATE_PLAYING, "test pipeline");
    EXPECT_TRUE(zarvo::test::waitUntil([&] { return startedWithCaps != -1; }));
    EXPECT_EQ(startedWithCaps, 1);

    branch.stop();
    changeState(pipeline.get(), GST_STATE_NULL, "test pipeline");
    releaseScreenStreams(streams);
}

TEST_F(WebrtcbinSessionTest, SenderParametersApplyLiveAndBadOnesAreRefused)
{
    // No input here but the output's monitor: "microphone" falls back to the default input.
    QList<ScreenStream> streams = capture("microphone");
    auto rtc = session();
    addSessionTracks(*rtc->peerConnection(), streams, {0});
    ASSERT_TRUE(zarvo::test::run(rtc->handleOffer(3)));
    const QList<RtpSenderPtr> senders = rtc->peerConnection()->getSenders();
    ASSERT_EQ(senders.size(), 2);

    TuningTarget target{rtc->peerConnection(), {{0, scene.monitorList()[0].toMap()}}, {0}};
    zarvo::test::run(changeMaxBitrate(target, "2.5"));
    zarvo::test::run(changeResolutionRatio(target, "540"));
    zarvo::test::run(changeMaxFramerate(target, "15"));
    zarvo::test::run(changeDegradationPreference(target, QString("maintain-framerate")));
    for (const RtpSenderPtr &sender : senders) {
        const RtpSendParameters parameters = sender->getParameters();
        ASSERT_EQ(parameters.encodings.size(), 1);
        EXPECT_EQ(parameters.encodings[0].maxBitrate, 2'500'000);
        EXPECT_EQ(parameters.encodings[0].scaleResolutionDownBy, 2.0);
        EXPECT_EQ(parameters.encodings[0].maxFramerate, 15.0);
        EXPECT_EQ(parameters.degradationPreference, DegradationPreference::MaintainFramerate);
    }
    EXPECT_FALSE(consoleHas("-成功 --- false"));

    zarvo::test::run(changeMinBitrate(target, "5"));  // above the maximum: refused as a browser would
    EXPECT_TRUE(consoleHas("changeMinBitrate-成功 --- false"));
    RtpSendParameters tooSmall = senders[0]->getParameters();
    tooSmall.encodings[0].scaleResolutionDownBy = 0.5;
    EXPECT_FALSE(zarvo::test::run(senders[0]->setParameters(tooSmall)));

    rtc->close();
    EXPECT_FALSE(zarvo::test::run(senders[0]->setParameters(senders[0]->getParameters())));
    releaseScreenStreams(streams);
}

TEST_F(WebrtcbinSessionTest, SessionsShareTheCaptureAndNothingStaysAfterTheLast)
{
    QList<ScreenStream> streams = capture();
    auto first = session();
    auto second = session();
    for (RTCClass *rtc : {first.get(), second.get()}) {
        addSessionTracks(*rtc->peerConnection(), streams, {0, 1});
        ASSERT_TRUE(zarvo::test::run(rtc->handleOffer(3)));
    }
    // The offers are made once every branch has started: the elements are all there, none come later.
    QMap<QString, int> live;
    EXPECT_TRUE(zarvo::test::waitUntil([&] {
        live = liveElements();
        return live.value("x264enc") >= 4 && live.value("opusenc") >= 2;
    }));
    EXPECT_EQ(live["screen capture"], 2);  // one per screen, shared by both sessions
    EXPECT_EQ(live["pulsesrc"], 1);
    EXPECT_EQ(live["webrtcbin"], 2);
    EXPECT_EQ(live["x264enc"], 4);
    EXPECT_EQ(live["opusenc"], 2);
    // This machine has no /dev/dri: the default choice falls back to software and says why.
    EXPECT_TRUE(consoleHas("video encoder --- x264enc: no vah264enc (it needs its plugin and a working /dev/dri "
                           "render node); no vaapih264enc (it needs its plugin and a working /dev/dri render node); "
                           "the software H.264 encoder"));

    first->close();
    first.reset();
    zarvo::test::run(pipelinesRetired());
    live = liveElements();
    EXPECT_EQ(live["screen capture"], 2);
    EXPECT_EQ(live["webrtcbin"], 1);
    EXPECT_EQ(live["x264enc"], 2);

    second->close();
    second.reset();
    releaseScreenStreams(streams);
    zarvo::test::run(pipelinesRetired());
    EXPECT_TRUE(zarvo::test::waitUntil([] { return liveElements().isEmpty(); }))
        << QStringList(liveElements().keys()).join(' ').toStdString();
}

// Each session takes the shared capture's frames without waiting for them to go on: a session whose
// pipeline cannot move only loses its own frames, and taking it down does not wait on it either. Here
// webrtcbin, never negotiated, holds back everything the branch encodes.
TEST_F(WebrtcbinSessionTest, AStuckSessionHoldsBackNeitherTheCaptureNorAnotherSession)
{
    QList<ScreenStream> streams = capture();
    ASSERT_FALSE(streams.isEmpty());
    const MediaStreamTrackPtr track = streams[0].stream->getVideoTracks()[0];
    ElementRef pipeline = ElementRef::adopt(makeElement("pipeline"));
    GstElement *webrtcbin = makeElement("webrtcbin");
    gst_bin_add(GST_BIN(pipeline.get()), webrtcbin);
    EncoderBranch stuck(GST_BIN(pipeline.get()), webrtcbin, track, "stuck", VideoCodec::H264, [] {});
    changeState(pipeline.get(), GST_STATE_PLAYING, "test pipeline");
    CountingSink otherSession;
    track->source()->attach(&otherSession);
    animateFirstScreen();

    // Three seconds of frames, long after the stuck branch filled up.
    EXPECT_TRUE(zarvo::test::waitUntil([&] { return otherSession.frames > 90; }, std::chrono::seconds(10)))
        << otherSession.frames;
    stuck.stop();
    retirePipeline(std::move(pipeline), kRetirementLinger);
    const int beforeRetired = otherSession.frames;
    zarvo::test::run(pipelinesRetired());
    EXPECT_GT(otherSession.frames, beforeRetired);
    EXPECT_EQ(liveElements().value("webrtcbin"), 0);

    track->source()->detach(&otherSession);
    releaseScreenStreams(streams);
}

// A live appsrc holds each frame until its time stamp comes due on its pipeline's clock. The shared
// frames carry the capture's running time, so a session that started after the capture must stamp them
// anew, or it gets them as late as the capture is old.
TEST_F(WebrtcbinSessionTest, ASessionThatStartsLateGetsTheSharedFramesOnItsOwnClock)
{
    QList<ScreenStream> streams = capture();
    ASSERT_FALSE(streams.isEmpty());
    const MediaStreamTrackPtr track = streams[0].stream->getVideoTracks()[0];
    CountingSink earlierSession;
    track->source()->attach(&earlierSession);
    animateFirstScreen();
    // Five seconds of capture.
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return earlierSession.frames > 150; }, std::chrono::seconds(15)));

    ElementRef pipeline = ElementRef::adopt(makeElement("pipeline"));
    GstElement *webrtcbin = makeElement("webrtcbin");
    gst_bin_add(GST_BIN(pipeline.get()), webrtcbin);
    EncoderBranch late(GST_BIN(pipeline.get()), webrtcbin, track, "late", VideoCodec::H264, [] {});
    GstIterator *sources = gst_bin_iterate_all_by_element_factory_name(GST_BIN(pipeline.get()), "appsrc");
    GValue item = G_VALUE_INIT;
    ASSERT_EQ(gst_iterator_next(sources, &item), GST_ITERATOR_OK);
    PadRef feed = PadRef::adopt(gst_element_get_static_pad(GST_ELEMENT(g_value_get_object(&item)), "src"));
    g_value_unset(&item);
    gst_iterator_free(sources);
    std::atomic<GstClockTime> firstStamp{GST_CLOCK_TIME_NONE};
    gst_pad_add_probe(
        feed.get(), GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *info, gpointer stamp) {
            static_cast<std::atomic<GstClockTime> *>(stamp)->store(GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
            return GST_PAD_PROBE_REMOVE;
        },
        &firstStamp, nullptr);
    changeState(pipeline.get(), GST_STATE_PLAYING, "test pipeline");

    ASSERT_TRUE(zarvo::test::waitUntil([&] { return firstStamp != GST_CLOCK_TIME_NONE; }, std::chrono::seconds(10)));
    EXPECT_LT(firstStamp.load(), 2 * GST_SECOND)
        << "the frame was stamped " << firstStamp.load() / GST_MSECOND << " ms into a pipeline that had just started";

    late.stop();
    track->source()->detach(&earlierSession);
    retirePipeline(std::move(pipeline), std::chrono::milliseconds(0));
    zarvo::test::run(pipelinesRetired());
    releaseScreenStreams(streams);
}

TEST_F(WebrtcbinSessionTest, Vp8IsTheDeploymentsFallbackEncoder)
{
    {
        zarvo::test::ScopedEnv vp8("ZARVODESK_VIDEO_ENCODER", "vp8");
        DeploymentSettings::reloadForTesting();
        QList<ScreenStream> streams = capture();
        auto rtc = session();
        addSessionTracks(*rtc->peerConnection(), streams, {0});
        const auto offer = zarvo::test::run(rtc->handleOffer(3));
        ASSERT_TRUE(offer);
        EXPECT_TRUE(offer->sdp.contains("VP8/90000")) << offer->sdp.toStdString();
        EXPECT_EQ(liveElements().value("vp8enc"), 1);
        EXPECT_EQ(liveElements().value("x264enc"), 0);
        EXPECT_TRUE(consoleHas("video encoder --- vp8enc: \"videoEncoder\" is \"vp8\""));
        TuningTarget target{rtc->peerConnection(), {{0, scene.monitorList()[0].toMap()}}, {0}};
        zarvo::test::run(changeMaxBitrate(target, "1.5"));
        EXPECT_FALSE(consoleHas("changeMaxBitrate-成功 --- false"));
        rtc->close();
        releaseScreenStreams(streams);
    }
    DeploymentSettings::reloadForTesting();
}

TEST_F(WebrtcbinSessionTest, EachFramesStagesAreLoggedWhenTheDeploymentAsks)
{
    {
        zarvo::test::ScopedEnv timing("ZARVODESK_FRAME_TIMING", "1");
        DeploymentSettings::reloadForTesting();
        QList<ScreenStream> streams = capture();
        auto rtc = session();
        addSessionTracks(*rtc->peerConnection(), streams, {0});
        ASSERT_TRUE(zarvo::test::run(rtc->handleOffer(3)));
        // ("sent" needs a remote peer: webrtcbin holds the packets until one answers.)
        for (const char *stage : {"capture t=", "encoding t=", "encoded t="})
            EXPECT_TRUE(zarvo::test::waitUntil([&] { return consoleHas(QStringLiteral("frame timing --- ") + stage); }))
                << stage;
        EXPECT_TRUE(consoleHas(" seq=1 "));
        rtc->close();
        releaseScreenStreams(streams);
    }
    DeploymentSettings::reloadForTesting();
}

// A screen or the sound that cannot be captured takes nothing else with it.
TEST_F(WebrtcbinSessionTest, WhatCannotBeCapturedIsLeftOutAndTheRestIsCaptured)
{
    // A monitor moved off the screen cannot be captured.
    const auto offTheScreen = [this](int monitor) {
        QVariantList monitors = scene.monitorList();
        QVariantMap moved = monitors[monitor].toMap();
        moved[QStringLiteral("origin")] = QVariantMap{{QStringLiteral("x"), 5000}, {QStringLiteral("y"), 0}};
        monitors[monitor] = moved;
        return monitors;
    };
    struct Case {
        const char *name;
        QVariantList monitors;
        QString display;
        bool sound;
        QList<int> screensCaptured;
    };
    const QList<Case> cases{
        {"the first screen fails", offTheScreen(0), xvfb.name(), true, {1}},
        {"the second screen fails", offTheScreen(1), xvfb.name(), true, {0}},
        {"no X server", scene.monitorList(), QStringLiteral(":999"), true, {}},
        {"no sound server", scene.monitorList(), xvfb.name(), false, {0, 1}},
    };
    for (const Case &failure : cases) {
        SCOPED_TRACE(failure.name);
        std::optional<zarvo::test::ScopedEnv> noSound;
        if (!failure.sound)
            noSound.emplace("PULSE_SERVER", "unix:/nonexistent/native");
        const qsizetype before = consoleLines();
        QList<ScreenStream> streams =
            zarvo::test::run(captureScreenStreams(failure.monitors, CaptureSettings{true, "system", failure.display}));
        QList<int> screens;
        for (const ScreenStream &stream : streams)
            if (!stream.isAudio)
                screens.append(stream.screenIndex);
        EXPECT_EQ(screens, failure.screensCaptured);
        EXPECT_EQ(streams.size(), failure.screensCaptured.size() + (failure.sound ? 1 : 0));
        EXPECT_EQ(!streams.isEmpty() && streams.last().isAudio, failure.sound);
        EXPECT_TRUE(consoleHas("handleStream catch", before));
        for (const int screen : {0, 1})
            EXPECT_EQ(consoleHas(QStringLiteral("screen %1: cannot capture screen").arg(screen), before),
                      !failure.screensCaptured.contains(screen))
                << "the trace names each screen that failed";
        releaseScreenStreams(streams);
    }
}

}  // namespace
}  // namespace zarvo::rtc
