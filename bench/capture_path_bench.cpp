// What each path to the pixels costs the capture at 1920x1080, on a server run by the desktop user as a
// rootless Xorg is: shared memory passed as a file descriptor, a System V segment given to the server's
// user, and GetImage through the connection (the fallback where no memory can be shared):
// - grab + conversion to I420 of a whole frame, and of a typing-sized change (200x30);
// - this process's CPU while the capture runs on a still desktop and on one changing a 200x30 area ten
//   times a second (the painter's own few X requests count in every path alike).
// A grab whose pixels are not the colour just painted is counted as wrong, never as a result.
// Reports only; exits non-zero only when the measurement cannot run.
#include "bench_main.h"
#include "bench_report.h"
#include "desktop_scene.h"
#include "figures.h"
#include "rtc/capture_source.h"
#include "rtc/i420_picture.h"
#include "test_environment.h"
#include "wait.h"
#include "x11/screen_feed.h"
#include "x11/screen_image.h"
#include "x11/x11_display.h"
#include "xvfb_display.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace zarvo;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const QRect kTypingArea(400, 500, 200, 30);

unsigned pixelAt(const ScreenFeed::Picture &picture, int x, int y)
{
    return *reinterpret_cast<const std::uint32_t *>(picture.pixels + std::ptrdiff_t(y) * picture.stride +
                                                    std::ptrdiff_t(x) * 4) &
           0xffffff;
}

struct CountingSink final : rtc::FrameSink {
    void pushFrame(GstBuffer *, GstCaps *) override { ++frames; }
    int wantedFramerate() const override { return rtc::CaptureSource::kDefaultFramerate; }
    std::atomic<int> frames{0};
};

// CPU share of one core used by this process while a capture of the whole screen runs for `duration`,
// with `paint` called every 100 ms (or never, when empty).
Json captureCpu(const QString &display, std::chrono::seconds duration, const std::function<void()> &paint)
{
    CountingSink sink;
    const auto capture = rtc::CaptureSource::openScreen({display, 0, 0, kWidth, kHeight, true});
    capture->attach(&sink);
    test::pumpEvents(1500ms);  // the first frame and its settling repeats
    QTimer painter;
    if (paint) {
        QObject::connect(&painter, &QTimer::timeout, paint);
        painter.start(100);
    }
    const int framesBefore = sink.frames;
    const double cpuBefore = bench::processCpuSeconds();
    QElapsedTimer elapsed;
    elapsed.start();
    test::pumpEvents(duration);
    const double seconds = double(elapsed.elapsed()) / 1000;
    const double percent = 100 * (bench::processCpuSeconds() - cpuBefore) / seconds;
    const int frames = sink.frames - framesBefore;
    painter.stop();
    capture->detach(&sink);
    return {{"cpuPercent", percent}, {"framesPerSecond", double(frames) / seconds}};
}

Json measurePath(const QString &display, rtc::test::DesktopScene &scene, int area, const char *allowedPath)
{
    test::ScopedEnv allowed("ZARVODESK_X_IMAGE_PATH", QString::fromLatin1(allowedPath));
    const DisplayHandle connection = openServedDisplay(display.toLatin1());
    const QString path = openScreenImage(connection.get(), kWidth, kHeight).description();

    ScreenFeed feed(display.toLatin1(), QRect(0, 0, kWidth, kHeight), false);
    rtc::I420Picture picture(kWidth, kHeight);
    std::vector<double> whole;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ScreenFeed::Picture grabbed = feed.grab(ScreenFeed::Rows::All);
        picture.update(grabbed.pixels, grabbed.stride, grabbed.changedTop, grabbed.changedBottom);
        whole.push_back(double(timer.nsecsElapsed()) / 1e6);  // ms
    }
    std::vector<double> typing;
    int wrong = 0;
    for (int i = 0; i < 100; ++i) {
        const unsigned colour = 0x102030u + unsigned(i) * 0x010203u;
        scene.fill(area, colour);
        if (!feed.waitForChange(2s, 2s)) {
            ++wrong;
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        const ScreenFeed::Picture grabbed = feed.grab(ScreenFeed::Rows::Damaged);
        picture.update(grabbed.pixels, grabbed.stride, grabbed.changedTop, grabbed.changedBottom);
        const double microseconds = double(timer.nsecsElapsed()) / 1e3;
        if (pixelAt(grabbed, kTypingArea.center().x(), kTypingArea.center().y()) != colour)
            ++wrong;
        else
            typing.push_back(microseconds);
    }
    int step = 0;
    return {{"path", toStd(path)},
            {"wholeFrameMs", bench::summarize(whole)},
            {"typingChangeMicroseconds", bench::summarize(typing)},
            {"typingChangesWrong", wrong},
            {"stillDesktop", captureCpu(display, 10s, {})},
            {"typingDesktop", captureCpu(display, 10s, [&] { scene.fill(area, ++step % 2 ? 0xffffffu : 0x202020u); })}};
}

int run(int &, char **)
{
    test::XvfbDisplay xvfb(kWidth, kHeight);
    if (!xvfb.running()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    // The capture's connections take the authorization the served display's connection left.
    const DisplayHandle served = openDisplay(xvfb.name().toLatin1(), std::nullopt);
    rtc::test::DesktopScene scene(xvfb.name());
    scene.addArea(QRect(0, 0, kWidth, kHeight), 0x2b5797);
    const int area = scene.addArea(kTypingArea, 0x202020);
    Json figures = Json::object();
    for (const char *allowed : {"", "segment", "socket"})
        figures[allowed[0] ? allowed : "fd"] = measurePath(xvfb.name(), scene, area, allowed);
    return bench::writeSection(QStringLiteral("capture_paths"), figures) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    return zarvo::bench::runBenchmark("capture paths", argc, argv, run);
}
