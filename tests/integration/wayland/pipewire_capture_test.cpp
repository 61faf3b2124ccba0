// The capture of a Wayland monitor as the encoder chain sees it: a CaptureSource on the PipeWire
// connection the session holder hands over, whose frames come only when the compositor's picture
// changes, and which still gives a receiver its picture at once on a still screen.
#include "platform/linux/wayland/session_holder_link.h"
#include "rtc/capture_source.h"
#include "rtc/frame_repeats.h"
#include "served_session.h"
#include "user_process.h"
#include "user_wayland_desktop.h"
#include "wait.h"
#include "wayland_test_window.h"

#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

namespace zarvo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kButtonLeft = 0x110;

enum class Colour { Other, Red, Blue };

struct SeenFrame {
    Clock::time_point when;
    int width = 0;
    int height = 0;
    Colour colour = Colour::Other;
};

// The chroma of the pixel at (100, 100) tells the window's red from its blue.
Colour colourOf(GstBuffer *buffer, GstCaps *caps, int &width, int &height)
{
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps))
        return Colour::Other;
    width = GST_VIDEO_INFO_WIDTH(&info);
    height = GST_VIDEO_INFO_HEIGHT(&info);
    GstVideoFrame frame;
    if (width <= 100 || height <= 100 || !gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return Colour::Other;
    const auto chroma = [&frame](int plane) {
        return static_cast<const guint8 *>(
            GST_VIDEO_FRAME_PLANE_DATA(&frame, plane))[GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane) * 50 + 50];
    };
    const int u = chroma(1);
    const int v = chroma(2);
    gst_video_frame_unmap(&frame);
    if (v > 200 && u < 128)
        return Colour::Red;
    if (u > 200 && v < 160)
        return Colour::Blue;
    return Colour::Other;
}

class RecordingSink : public rtc::FrameSink {
public:
    void pushFrame(GstBuffer *buffer, GstCaps *caps) override
    {
        SeenFrame seen{.when = Clock::now()};
        seen.colour = colourOf(buffer, caps, seen.width, seen.height);
        std::lock_guard lock(m_mutex);
        m_frames.push_back(seen);
    }
    int wantedFramerate() const override { return 30; }

    std::vector<SeenFrame> frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    int count() const { return int(frames().size()); }
    // Waits for the frame after the first `after`.
    std::optional<SeenFrame> waitForFrame(int after, std::chrono::milliseconds timeout)
    {
        if (!test::waitUntil([&] { return count() > after; }, timeout))
            return std::nullopt;
        return frames().at(std::size_t(after));
    }
    std::optional<SeenFrame> waitForColour(Colour colour)
    {
        std::optional<SeenFrame> found;
        test::waitUntil(
            [&] {
                for (const SeenFrame &frame : frames())
                    if (frame.colour == colour)
                        found = frame;
                return found.has_value();
            },
            std::chrono::seconds(10));
        return found;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<SeenFrame> m_frames;
};

class PipeWireCaptureTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.waitForLine("READY", 1, std::chrono::seconds(15))) << window.lines().toStdString();
        session = test::run(link.open());
        ASSERT_EQ(session.streams.size(), 1);
    }
    std::shared_ptr<rtc::CaptureSource> open()
    {
        const wayland::MonitorStream &stream = session.streams[0];
        return rtc::CaptureSource::openPipeWire(test::run(link.openPipeWireRemote()), stream.node,
                                                stream.geometry.size());
    }
    // Waits until a frame came after a calm period, so that no change or settle repeat is due.
    void waitForCalm(RecordingSink &sink)
    {
        const auto calm = std::chrono::duration_cast<std::chrono::milliseconds>(rtc::kCalmRepeat);
        const auto gapBefore = [&sink](std::size_t index) {
            const std::vector<SeenFrame> frames = sink.frames();
            return index > 0 && index < frames.size() ? frames[index].when - frames[index - 1].when : Clock::duration{};
        };
        ASSERT_TRUE(
            test::waitUntil([&] { return gapBefore(std::size_t(sink.count() - 1)) >= calm * 9 / 10; }, calm * 4))
            << "no calm repeat";
    }

    test::UserWaylandDesktop desktop;
    test::WaylandTestWindow window{desktop};
    wayland::SessionHolderLink link{servedSession(desktop.loginSession("c7"), desktop.user().home()),
                                    ZARVO_AGENT_EXECUTABLE};
    wayland::SessionDescription session;
};

TEST_F(PipeWireCaptureTest, AStillMonitorGivesItsPictureAtOnceAndRepeatsItInTheCalm)
{
    const std::shared_ptr<rtc::CaptureSource> capture = open();
    EXPECT_EQ(capture->kind(), rtc::MediaKind::Video);
    EXPECT_EQ(capture->pictureSize(), QSize(1280, 720));

    RecordingSink first;
    capture->attach(&first);
    const std::optional<SeenFrame> picture = first.waitForFrame(0, std::chrono::seconds(10));
    ASSERT_TRUE(picture) << "no first frame";
    EXPECT_EQ(picture->width, 1280);
    EXPECT_EQ(picture->height, 720);
    EXPECT_EQ(picture->colour, Colour::Red);

    // A still screen: the repeats go on, and a key-frame request or a new receiver is answered at once,
    // long before the next calm repeat.
    waitForCalm(first);
    const int before = first.count();
    capture->requestKeyFrame();
    EXPECT_TRUE(first.waitForFrame(before, std::chrono::milliseconds(600))) << "the key frame request got nothing";

    RecordingSink second;
    capture->attach(&second);
    const std::optional<SeenFrame> joined = second.waitForFrame(0, std::chrono::milliseconds(600));
    ASSERT_TRUE(joined) << "the second receiver got no picture";
    EXPECT_EQ(joined->colour, Colour::Red);

    // Everyone gone and a receiver again: the picture at once, though the compositor sent nothing new.
    capture->detach(&first);
    capture->detach(&second);
    const int seenBySecond = second.count();
    test::pumpEvents(std::chrono::milliseconds(300));
    EXPECT_EQ(second.count(), seenBySecond) << "a detached sink still gets frames";
    RecordingSink third;
    capture->attach(&third);
    EXPECT_TRUE(third.waitForFrame(0, std::chrono::milliseconds(600))) << "a new run started without a picture";
    capture->stop();
    EXPECT_TRUE(capture->stopped());
}

TEST_F(PipeWireCaptureTest, AChangeArrivesAndSettles)
{
    const std::shared_ptr<rtc::CaptureSource> capture = open();
    RecordingSink sink;
    capture->attach(&sink);
    ASSERT_TRUE(sink.waitForColour(Colour::Red));
    waitForCalm(sink);

    link.send(wayland::PointerMotion{session.streams[0].connector, 200, 150});
    link.send(wayland::PointerButton{kButtonLeft, true});
    link.send(wayland::PointerButton{kButtonLeft, false});
    ASSERT_TRUE(window.waitForLine("COLOR blue")) << window.lines().toStdString();
    const std::optional<SeenFrame> blue = sink.waitForColour(Colour::Blue);
    ASSERT_TRUE(blue) << "the new colour never reached the capture";
    // The settle repeats follow the change before the calm period would.
    const auto settled = [&] {
        int after = 0;
        for (const SeenFrame &frame : sink.frames())
            after += frame.colour == Colour::Blue && frame.when - blue->when <= rtc::kSettleRepeats.back() * 3 / 2;
        return after;
    };
    EXPECT_TRUE(
        test::waitUntil([&] { return settled() >= 1 + int(rtc::kSettleRepeats.size()); }, std::chrono::seconds(3)))
        << settled() << " blue frames after the change";
    capture->detach(&sink);
}

}  // namespace
}  // namespace zarvo
