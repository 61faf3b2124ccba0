#include "record_streams.h"
#include "rtc/capture_source.h"
#include "test_environment.h"
#include "throwaway_user.h"
#include "tone_player.h"
#include "user_pulse_server.h"
#include "wait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace zarvo::rtc {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A session as the capture sees it: it waits for its first frame, then notes when sound first came.
struct ListeningSink final : FrameSink {
    void pushFrame(GstBuffer *buffer, GstCaps *) override
    {
        ++frames;
        GstMapInfo map;
        if (heard() || !gst_buffer_map(buffer, &map, GST_MAP_READ))
            return;
        if (std::any_of(map.data, map.data + map.size, [](guint8 byte) { return byte != 0; }))
            heardAt = SteadyClock::now();
        gst_buffer_unmap(buffer, &map);
    }
    int wantedFramerate() const override { return CaptureSource::kDefaultFramerate; }
    bool awaitsFirstFrame() const override { return frames == 0; }
    bool heard() const { return heardAt.load() != SteadyClock::time_point(); }

    std::atomic<int> frames{0};
    std::atomic<SteadyClock::time_point> heardAt{};
};

// The sound capture against a desktop user's own PulseAudio, reached as the service reaches it.
class SoundCaptureTest : public zarvo::test::AgentTest {
protected:
    // Time runs on the manual clock meanwhile, for the capture's hangover.
    bool recordStreamsBecome(test::RecordStreams wanted)
    {
        return zarvo::test::waitUntil(
            [&] {
                advance(100ms);
                return test::recordStreams() == wanted;
            },
            10s);
    }

    zarvo::test::ThrowawayUser user;
    zarvo::test::UserPulseServer pulse{user};
    zarvo::test::ScopedEnv server{"PULSE_SERVER", pulse.server()};
    zarvo::test::ScopedEnv cookie{"PULSE_COOKIE", pulse.cookieFile()};
};

TEST_F(SoundCaptureTest, TheOutputIsRecordedOnlyWhileSomethingPlaysAndAToneAfterSilenceIsHeard)
{
    ASSERT_TRUE(pulse.running()) << pulse.log().toStdString();
    const auto monitor = CaptureSource::openAudio(CaptureSource::kOutputMonitor);
    ListeningSink session;
    monitor->attach(&session);
    // Silent: the session gets what starts its stream, then the stream is corked at the server.
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return session.frames > 0; }, 10s));
    ASSERT_TRUE(recordStreamsBecome({1, 1})) << test::recordStreams().corked << " corked";
    EXPECT_FALSE(monitor->recording());

    // The same output through the default input (the null sink's monitor here), which always records:
    // how soon sound would come without the pause.
    const auto alwaysRecording = CaptureSource::openAudio(QString());
    ListeningSink reference;
    alwaysRecording->attach(&reference);
    ASSERT_TRUE(recordStreamsBecome({2, 1}));

    SteadyClock::time_point started = SteadyClock::now();
    auto tone = std::make_unique<test::TonePlayer>();
    ASSERT_TRUE(tone->playing());
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return session.heard() && reference.heard(); }, 10s))
        << "heard by the paused capture: " << session.heard();
    const auto heardAfterMs = [&](const ListeningSink &sink) {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(sink.heardAt.load() - started).count());
    };
    const int toneMs = heardAfterMs(session);
    const int toneAlwaysRecordingMs = heardAfterMs(reference);
    RecordProperty("toneHeardAfterMs", toneMs);
    RecordProperty("alwaysRecordingHeardToneAfterMs", toneAlwaysRecordingMs);
    EXPECT_TRUE(monitor->recording());
    EXPECT_EQ(test::recordStreams(), (test::RecordStreams{2, 0}));

    // Paused, as a player pauses: its stream stays, corked, and the capture is corked again after the
    // hangover; the other input records on. Played again, the stream's buffered sound plays at once.
    tone->setPaused(true);
    EXPECT_TRUE(recordStreamsBecome({2, 1}));
    EXPECT_FALSE(monitor->recording());
    session.heardAt = reference.heardAt = SteadyClock::time_point();
    started = SteadyClock::now();
    tone->setPaused(false);
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return session.heard() && reference.heard(); }, 10s))
        << "heard by the paused capture: " << session.heard();
    RecordProperty("resumedToneHeardAfterMs", heardAfterMs(session));
    RecordProperty("alwaysRecordingHeardResumedToneAfterMs", heardAfterMs(reference));
    std::printf("tone heard after %d ms (always recording: %d ms), resumed tone after %d ms (%d ms)\n", toneMs,
                toneAlwaysRecordingMs, heardAfterMs(session), heardAfterMs(reference));

    tone.reset();
    EXPECT_TRUE(recordStreamsBecome({2, 1}));

    // The server going while the capture is paused still ends it with the reason.
    pulse.kill();
    EXPECT_TRUE(zarvo::test::waitUntil([&] { return monitor->stopped(); }, 10s));
    EXPECT_TRUE(consoleHas("capture error --- audio @DEFAULT_MONITOR@")) << console().join('\n').toStdString();
}

}  // namespace
}  // namespace zarvo::rtc
