#include "record_streams.h"
#include "rtc/capture_source.h"
#include "test_environment.h"
#include "throwaway_user.h"
#include "tone_player.h"
#include "user_pulse_server.h"
#include "user_wayland_desktop.h"
#include "wait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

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

// The desktop user's sound server, reached as the service reaches it: PulseAudio, or PipeWire's
// PulseAudio server as a GNOME login runs it.
enum class SoundServer { PulseAudio, PipeWire };

class SoundCaptureTest : public zarvo::test::AgentTest, public testing::WithParamInterface<SoundServer> {
protected:
    SoundCaptureTest()
    {
        if (GetParam() == SoundServer::PulseAudio) {
            user = std::make_unique<zarvo::test::ThrowawayUser>();
            pulse = std::make_unique<zarvo::test::UserPulseServer>(*user);
            server.emplace("PULSE_SERVER", pulse->server());
            cookie.emplace("PULSE_COOKIE", pulse->cookieFile());
            outputMonitor = "zarvo_null.monitor";
        } else {
            desktop = std::make_unique<zarvo::test::UserWaylandDesktop>();
            server.emplace("PULSE_SERVER", "unix:" + desktop->user().runtimeDir() + "/pulse/native");
            outputMonitor = "desktop.monitor";
        }
    }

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

    std::unique_ptr<zarvo::test::ThrowawayUser> user;
    std::unique_ptr<zarvo::test::UserPulseServer> pulse;
    std::unique_ptr<zarvo::test::UserWaylandDesktop> desktop;
    std::optional<zarvo::test::ScopedEnv> server;
    std::optional<zarvo::test::ScopedEnv> cookie;
    // The output's monitor by its name: a capture of it always records.
    QString outputMonitor;
};

TEST_P(SoundCaptureTest, TheOutputIsRecordedOnlyWhileSomethingPlaysAndAToneAfterSilenceIsHeard)
{
    ASSERT_TRUE(!pulse || pulse->running()) << pulse->log().toStdString();
    const auto monitor = CaptureSource::openAudio(CaptureSource::kOutputMonitor);
    ListeningSink session;
    monitor->attach(&session);
    // Silent: the session gets what starts its stream, then the stream is corked at the server.
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return session.frames > 0; }, 10s));
    ASSERT_TRUE(recordStreamsBecome({1, 1})) << test::recordStreams().corked << " corked";
    EXPECT_FALSE(monitor->recording());

    // The same output by its name, which always records: how soon sound would come without the pause.
    const auto alwaysRecording = CaptureSource::openAudio(outputMonitor);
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
}

// PulseAudio, which the test can take away.
class SoundServerGoneTest : public SoundCaptureTest {};

// The server going while the capture is paused still ends the capture with the reason.
TEST_P(SoundServerGoneTest, WhileTheCaptureIsPausedEndsIt)
{
    ASSERT_TRUE(pulse && pulse->running());
    const auto monitor = CaptureSource::openAudio(CaptureSource::kOutputMonitor);
    ListeningSink session;
    monitor->attach(&session);
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return session.frames > 0; }, 10s));
    ASSERT_TRUE(recordStreamsBecome({1, 1}));
    pulse->kill();
    EXPECT_TRUE(zarvo::test::waitUntil([&] { return monitor->stopped(); }, 10s));
    EXPECT_TRUE(consoleHas("capture error --- audio @DEFAULT_MONITOR@")) << console().join('\n').toStdString();
}

std::string serverName(const testing::TestParamInfo<SoundServer> &info)
{
    return info.param == SoundServer::PulseAudio ? "PulseAudio" : "PipeWire";
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundCaptureTest, testing::Values(SoundServer::PulseAudio, SoundServer::PipeWire),
                         serverName);
INSTANTIATE_TEST_SUITE_P(Servers, SoundServerGoneTest, testing::Values(SoundServer::PulseAudio), serverName);

}  // namespace
}  // namespace zarvo::rtc
