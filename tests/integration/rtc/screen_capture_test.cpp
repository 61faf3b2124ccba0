#include "desktop_scene.h"
#include "rtc/capture_source.h"
#include "rtc/screen_capture.h"
#include "rtc/webrtc_types.h"
#include "test_environment.h"
#include "wait.h"
#include "x11/screen_feed.h"
#include "xvfb_display.h"

#include <QElapsedTimer>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gst/video/video.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace zarvo::rtc {
namespace {

using namespace std::chrono_literals;

// Luma of a colour as the capture converts it (BT.601, limited range).
int lumaOf(unsigned rgb)
{
    const double red = (rgb >> 16) & 0xff;
    const double green = (rgb >> 8) & 0xff;
    const double blue = rgb & 0xff;
    return int(16 + (65.481 * red + 128.553 * green + 24.966 * blue) / 255);
}

// The colour (0xRRGGBB) of a pixel of a feed's picture.
unsigned pixelAt(const ScreenFeed::Picture &picture, int x, int y)
{
    const std::uint8_t *row = picture.pixels + std::ptrdiff_t(y) * picture.stride;
    return *reinterpret_cast<const std::uint32_t *>(row + std::ptrdiff_t(x) * 4) & 0xffffff;
}

// A session as the capture sees it: keeps every frame with the time it came. A test declares it before
// the capture, whose thread pushes into it until the capture is gone.
struct RecordingSink final : FrameSink {
    explicit RecordingSink(int framerate = CaptureSource::kDefaultFramerate) : framerate(framerate) {}
    ~RecordingSink() override
    {
        for (GstBuffer *frame : frames)
            gst_buffer_unref(frame);
    }
    void pushFrame(GstBuffer *buffer, GstCaps *caps) override
    {
        std::lock_guard lock(mutex);
        if (frames.empty())
            gst_video_info_from_caps(&info, caps);
        frames.push_back(gst_buffer_ref(buffer));
        arrivals.push_back(clock.elapsed());
    }
    int wantedFramerate() const override { return framerate; }
    int count()
    {
        std::lock_guard lock(mutex);
        return int(frames.size());
    }
    int lumaAt(int frame, int x, int y)
    {
        std::lock_guard lock(mutex);
        GstMapInfo map;
        gst_buffer_map(frames.at(size_t(frame)), &map, GST_MAP_READ);
        const int luma =
            map.data[GST_VIDEO_INFO_PLANE_OFFSET(&info, 0) + gsize(y * GST_VIDEO_INFO_PLANE_STRIDE(&info, 0) + x)];
        gst_buffer_unmap(frames.at(size_t(frame)), &map);
        return luma;
    }

    const int framerate;
    QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    std::mutex mutex;
    GstVideoInfo info{};
    std::vector<GstBuffer *> frames;
    std::vector<qint64> arrivals;  // ms
};

// A real X server split into two monitors; the capture takes the left one.
class ScreenCaptureTest : public zarvo::test::AgentTest {
protected:
    explicit ScreenCaptureTest(const QStringList &serverArguments = {})
        : xvfb(std::make_unique<zarvo::test::XvfbDisplay>(1280, 720, serverArguments)),
          scene(std::make_unique<test::DesktopScene>(xvfb->name()))
    {
        inside = scene->addArea(QRect(100, 100, 200, 200), kGreen);
        outside = scene->addArea(QRect(700, 500, 200, 100), kGreen);
    }
    CaptureSource::ScreenRegion leftHalf(bool showPointer) const { return {xvfb->name(), 0, 0, 640, 720, showPointer}; }
    // Moves the pointer as a device does (and as the agent's input does): the server tells of the motion.
    void movePointer(int x, int y)
    {
        Display *display = XOpenDisplay(xvfb->name().toUtf8().constData());
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        XCloseDisplay(display);
    }
    // Moves it without motion, as a program's warp does: seen at the next compared grab.
    void warpPointer(int x, int y)
    {
        Display *display = XOpenDisplay(xvfb->name().toUtf8().constData());
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        XCloseDisplay(display);
    }

    static constexpr unsigned kGreen = 0x00ff00;
    static constexpr unsigned kYellow = 0xffff00;
    std::unique_ptr<zarvo::test::XvfbDisplay> xvfb;
    std::unique_ptr<test::DesktopScene> scene;
    int inside = 0;
    int outside = 0;
};

// The feed brings the rows that changed in its rectangle and nothing for changes elsewhere.
TEST_F(ScreenCaptureTest, TheFeedBringsOnlyTheRowsThatChangedInItsRectangle)
{
    ScreenFeed feed(xvfb->name().toUtf8(), QRect(0, 0, 640, 720), false);
    const ScreenFeed::Picture first = feed.grab(ScreenFeed::Rows::All);
    EXPECT_EQ(first.changedTop, 0);
    EXPECT_EQ(first.changedBottom, 720);

    scene->fill(outside, kYellow);  // its rows 500-599 lie beside the rectangle
    scene->fill(inside, kYellow);
    ASSERT_TRUE(feed.waitForChange(5s, 5s));
    const ScreenFeed::Picture changed = feed.grab(ScreenFeed::Rows::Damaged);
    EXPECT_EQ(changed.changedTop, 100);
    EXPECT_EQ(changed.changedBottom, 300);
    EXPECT_EQ(pixelAt(changed, 150, 150), kYellow);

    EXPECT_EQ(feed.grab(ScreenFeed::Rows::Damaged).changedTop, feed.grab(ScreenFeed::Rows::Damaged).changedBottom)
        << "nothing changed since";
}

// The pointer is drawn where it is; the rows it leaves come back clean.
TEST_F(ScreenCaptureTest, ThePointerIsDrawnWhereItIsAndOnlyWhenShown)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "pointer shown" : "pointer hidden");
        movePointer(600, 700);
        ScreenFeed feed(xvfb->name().toUtf8(), QRect(0, 0, 640, 720), shown);
        feed.grab(ScreenFeed::Rows::All);
        movePointer(200, 200);
        if (!shown) {
            scene->fill(inside, kYellow);  // something to wait for
            ASSERT_TRUE(feed.waitForChange(5s, 10ms));
            EXPECT_EQ(feed.grab(ScreenFeed::Rows::Damaged).changedTop, 100) << "a hidden pointer changes nothing";
            scene->fill(inside, kGreen);
            continue;
        }
        ASSERT_TRUE(feed.waitForChange(5s, 10ms));
        const ScreenFeed::Picture drawn = feed.grab(ScreenFeed::Rows::Damaged);
        ASSERT_LT(drawn.changedTop, drawn.changedBottom);
        EXPECT_LE(drawn.changedTop, 200);
        EXPECT_GT(drawn.changedBottom, 200);
        int covered = 0;
        for (int y = 195; y < 215; ++y)
            for (int x = 195; x < 215; ++x)
                covered += pixelAt(drawn, x, y) != kGreen;
        EXPECT_GT(covered, 0) << "no pointer drawn over the area";

        movePointer(400, 600);
        ASSERT_TRUE(feed.waitForChange(5s, 10ms));
        const ScreenFeed::Picture moved = feed.grab(ScreenFeed::Rows::Damaged);
        EXPECT_LE(moved.changedTop, 200) << "the rows the pointer left are grabbed again";
        for (int y = 195; y < 215; ++y)
            for (int x = 195; x < 215; ++x)
                ASSERT_EQ(pixelAt(moved, x, y), kGreen) << x << "," << y;
    }
}

// A still screen costs a frame when someone starts watching, its settling repeats, one when a receiver
// needs a key frame, and one every few seconds; a change comes at once, converted.
TEST_F(ScreenCaptureTest, FramesComeWithChangesAndKeyFrameRequestsNotWithTime)
{
    RecordingSink sink;
    const auto capture = CaptureSource::openScreen(leftHalf(true));
    capture->attach(&sink);
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return sink.count() == 1; }));
    EXPECT_EQ(sink.lumaAt(0, 150, 150), lumaOf(kGreen));
    const int settled = 1 + int(ScreenCapture::kSettleRepeats.size());
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return sink.count() == settled; }));
    EXPECT_GE(sink.arrivals[1] - sink.arrivals[0], 50);
    EXPECT_GE(sink.arrivals[size_t(settled) - 1] - sink.arrivals[0], 900);

    // Then nothing until the calm repeat.
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return sink.count() == settled + 1; }));
    EXPECT_GE(sink.arrivals[size_t(settled)] - sink.arrivals[size_t(settled) - 1], 1500);

    capture->requestKeyFrame();
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return sink.count() == settled + 2; }));
    EXPECT_LT(sink.arrivals[size_t(settled) + 1] - sink.arrivals[size_t(settled)], 1500)
        << "a key frame request waited for the calm repeat";

    scene->fill(inside, kYellow);
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return sink.count() == settled + 3; }));
    EXPECT_EQ(sink.lumaAt(settled + 2, 150, 150), lumaOf(kYellow));
    EXPECT_EQ(sink.lumaAt(settled + 2, 400, 400), sink.lumaAt(0, 400, 400))
        << "rows that did not change keep their picture";
    capture->detach(&sink);
}

// Typing: changes that keep coming are sent as they come with no repeat between them (each new frame
// sharpens the picture as a repeat would); the last one is repeated once the burst has ended.
TEST_F(ScreenCaptureTest, ChangesInQuickSuccessionAreRepeatedOnlyAfterTheLast)
{
    RecordingSink sink;
    const auto capture = CaptureSource::openScreen(leftHalf(false));
    capture->attach(&sink);
    const int settled = 1 + int(ScreenCapture::kSettleRepeats.size());
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return sink.count() == settled; }));
    constexpr int kChanges = 10;
    const auto colourOf = [](int change) { return unsigned(0x100000 * (change + 1)) | 0x40; };
    QTimer typing;
    int typed = 0;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        scene->fill(inside, colourOf(typed));
        if (++typed == kChanges)
            typing.stop();
    });
    typing.start(150);
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return !typing.isActive(); }));
    // The last change (its luma within the conversion's rounding; the changes lie 4 apart) and the
    // repeats after it.
    const int lastLuma = lumaOf(colourOf(kChanges - 1));
    int lastChange = -1;
    ASSERT_TRUE(zarvo::test::waitUntil([&] {
        for (int frame = settled; frame < sink.count() && lastChange < 0; ++frame)
            lastChange = std::abs(sink.lumaAt(frame, 150, 150) - lastLuma) <= 1 ? frame : -1;
        return lastChange >= 0 && sink.count() >= lastChange + int(ScreenCapture::kSettleRepeats.size());
    }));
    int repeatsBetween = 0;
    for (int frame = settled + 1; frame < lastChange; ++frame)
        repeatsBetween += sink.lumaAt(frame, 150, 150) == sink.lumaAt(frame - 1, 150, 150) ? 1 : 0;
    // The first change is repeated as a lone one is; a busy machine may hold one more back that long.
    EXPECT_LE(repeatsBetween, 2);
    std::lock_guard lock(sink.mutex);
    EXPECT_GE(sink.arrivals[size_t(lastChange) + 1] - sink.arrivals[size_t(lastChange)], 250)
        << "the first repeat after a burst follows its last change as the second one does";
}

// Changes faster than the wanted rate are sent at that rate, the last one included.
TEST_F(ScreenCaptureTest, ChangesAreSentAtMostAtTheWantedRateAndTheLastOneArrives)
{
    RecordingSink sink(10);
    const auto capture = CaptureSource::openScreen(leftHalf(false));
    capture->attach(&sink);
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return sink.count() == 1; }));
    QTimer animation;
    int step = 0;
    const qint64 started = sink.clock.elapsed();
    QObject::connect(&animation, &QTimer::timeout, [&] {
        if (++step == 100)
            animation.stop();
        scene->fill(inside, step % 2 ? kYellow : kGreen);  // green at the end
    });
    animation.start(5);
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return !animation.isActive(); }));
    const qint64 animated = sink.clock.elapsed() - started;
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return sink.lumaAt(sink.count() - 1, 150, 150) == lumaOf(kGreen); }));
    std::lock_guard lock(sink.mutex);
    // At 10 frames/s, and a settling repeat may come between two of them.
    const auto during = std::count_if(sink.arrivals.begin() + 1, sink.arrivals.end(),
                                      [&](qint64 arrival) { return arrival <= started + animated; });
    EXPECT_LE(during, 2 * (animated / 100 + 1)) << "in " << animated << " ms";
}

TEST_F(ScreenCaptureTest, ALostServerEndsTheCaptureWithAReason)
{
    RecordingSink sink;
    const auto capture = CaptureSource::openScreen(leftHalf(true));
    capture->attach(&sink);
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return sink.count() == 1; }));
    scene.reset();  // its connection is not one that survives the server
    xvfb.reset();
    EXPECT_TRUE(zarvo::test::waitUntil([&] { return capture->stopped(); }));
    EXPECT_TRUE(consoleHas("capture error"));
}

TEST_F(ScreenCaptureTest, ARegionOffTheScreenIsRefusedAtOnce)
{
    EXPECT_THROW(CaptureSource::openScreen({xvfb->name(), 1000, 0, 640, 720, true}), MediaError);
    EXPECT_THROW(CaptureSource::openScreen({":999", 0, 0, 640, 720, true}), MediaError);
}

// A still pointer asks nothing of the server; a warp, which sends no motion, is drawn at the compared grab.
TEST_F(ScreenCaptureTest, AStillPointerCostsNothingAndAWarpIsFoundByTheComparedGrab)
{
    movePointer(600, 700);
    ScreenFeed feed(xvfb->name().toUtf8(), QRect(0, 0, 640, 720), true);
    feed.grab(ScreenFeed::Rows::All);
    EXPECT_FALSE(feed.waitForChange(300ms, 1ms)) << "nothing moved";
    warpPointer(200, 200);
    const ScreenFeed::Picture compared = feed.grab(ScreenFeed::Rows::Compared);
    EXPECT_LE(compared.changedTop, 200);
    EXPECT_GT(compared.changedBottom, 200);
}

// A server that reports no damage, as a compositor may not for what it draws itself: the calm repeat
// compares every row with the screen, so a change still arrives within one calm period.
class UndamagedScreenCaptureTest : public ScreenCaptureTest {
protected:
    UndamagedScreenCaptureTest() : ScreenCaptureTest({QStringLiteral("-extension"), QStringLiteral("DAMAGE")}) {}
};

TEST_F(UndamagedScreenCaptureTest, AComparedGrabFindsTheRowsThatChangedWithoutDamage)
{
    ScreenFeed feed(xvfb->name().toUtf8(), QRect(0, 0, 640, 720), false);
    feed.grab(ScreenFeed::Rows::All);
    scene->fill(inside, kYellow);
    const ScreenFeed::Picture damaged = feed.grab(ScreenFeed::Rows::Damaged);
    EXPECT_EQ(damaged.changedTop, damaged.changedBottom) << "no damage came";
    const ScreenFeed::Picture compared = feed.grab(ScreenFeed::Rows::Compared);
    EXPECT_LE(compared.changedTop, 100);
    EXPECT_GE(compared.changedBottom, 300);
    EXPECT_EQ(pixelAt(compared, 150, 150), kYellow);
    EXPECT_EQ(feed.grab(ScreenFeed::Rows::Compared).changedTop, feed.grab(ScreenFeed::Rows::Compared).changedBottom)
        << "nothing differs once it is sent";
    EXPECT_TRUE(consoleHas("screen change without damage"));
}

TEST_F(UndamagedScreenCaptureTest, AChangeArrivesWithinOneCalmPeriod)
{
    RecordingSink sink;
    const auto capture = CaptureSource::openScreen(leftHalf(false));
    capture->attach(&sink);
    // The first frame and its settling repeats: then the calm period runs.
    const int settled = 1 + int(ScreenCapture::kSettleRepeats.size());
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return sink.count() == settled; }));
    const qint64 changedAt = sink.clock.elapsed();
    scene->fill(inside, kYellow);
    const auto calm = std::chrono::duration_cast<std::chrono::milliseconds>(ScreenCapture::kCalmRepeat);
    ASSERT_TRUE(
        zarvo::test::waitUntil([&] { return sink.lumaAt(sink.count() - 1, 150, 150) == lumaOf(kYellow); }, 2 * calm));
    EXPECT_LE(sink.clock.elapsed() - changedAt, calm.count() + 1000);
    capture->detach(&sink);
}

}  // namespace
}  // namespace zarvo::rtc
