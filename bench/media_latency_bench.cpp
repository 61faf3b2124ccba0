// Glass-to-glass latency and CPU of one screen sent to headless Chromium at 720p30 and 1080p30:
// the screen's colour flips, the page notes when a decoded frame first shows the new colour
// (requestVideoFrameCallback), and the difference of the two wall-clock times is the latency.
// CPU is this process's (capture, encoding, webrtcbin) over a window of full motion.
// Reports only; exits non-zero only when the measurement cannot run.
#include "core/log.h"
#include "media_stage.h"
#include "rtc/encoder_chain.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDateTime>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

using namespace zarvo::rtc;
using namespace std::chrono_literals;

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    int flips = 0;
    std::vector<double> latencies;
    double cpuPercent = 0;
    double framesPerSecond = 0;
};

bool measure(int width, int height, Figures &figures)
{
    test::MediaStage stage(width, height, false);
    if (!stage.problem().isEmpty()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(stage.problem()));
        return false;
    }
    const int page = stage.browser->open(
        stage.pageUrl(QStringLiteral("screens=0&maxBitrate=4&maxFramerate=30&resolutionRatio=%1").arg(height)));
    if (!stage.browser->waitFor(
            page,
            QStringLiteral("Object.values(zarvo.screens).some(s => s.frames > 30 && s.height === %1)").arg(height))) {
        std::fprintf(stderr, "no video: %s\n", qPrintable(stage.browser->log()));
        return false;
    }
    zarvo::test::pumpEvents(1s);

    const std::vector<unsigned> palette{0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0x000000};
    std::vector<std::pair<double, unsigned>> flips;
    stage.browser->eval(page, QStringLiteral("zarvo.colourChanges = []; return true;"));
    for (int i = 1; i <= 20; ++i) {
        const unsigned colour = palette[size_t(i) % palette.size()];
        stage.scene->fill(0, colour);
        flips.emplace_back(nowMs(), colour);
        zarvo::test::pumpEvents(std::chrono::milliseconds(400 + (i * 37) % 150));
    }
    zarvo::test::pumpEvents(500ms);
    const zarvo::Json seen = stage.browser->eval(page, QStringLiteral("return zarvo.colourChanges;"));
    figures.flips = int(flips.size());
    for (const auto &[flippedAt, colour] : flips) {
        for (const zarvo::Json &change : seen) {
            const double shownAt = change.at("shownAt").get<double>();
            if (shownAt >= flippedAt &&
                test::colourDistance(test::colourOf(zarvo::toQString(change.at("colour"))), colour) < 90) {
                figures.latencies.push_back(shownAt - flippedAt);
                break;
            }
        }
    }

    // Full motion: a new colour every frame time for a few seconds.
    const zarvo::Json before = stage.browser->eval(page, QStringLiteral("return (await zarvo.stats()).video[0];"));
    const double cpuBefore = cpuSeconds();
    const double started = nowMs();
    for (int i = 0; nowMs() - started < 8000; ++i) {
        stage.scene->fill(0, (unsigned(i) * 2654435761u) & 0xffffff);
        zarvo::test::pumpEvents(33ms);
    }
    const double seconds = (nowMs() - started) / 1000;
    figures.cpuPercent = 100 * (cpuSeconds() - cpuBefore) / seconds;
    const zarvo::Json after = stage.browser->eval(page, QStringLiteral("return (await zarvo.stats()).video[0];"));
    figures.framesPerSecond =
        (after.at("framesDecoded").get<double>() - before.at("framesDecoded").get<double>()) / seconds;
    stage.browser->eval(page, QStringLiteral("zarvo.leave(); return true;"));
    zarvo::test::waitUntil([&] { return stage.device->rtcMap().empty(); }, 10s);
    return true;
}

int run(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    zarvo::setConsoleSink([](const QString &) {});  // the session traces would drown the figures
    std::printf("media latency benchmark (codec %s; one screen; colour flips seen by Chromium)\n",
                configuredVideoCodec() == VideoCodec::H264 ? "H.264 x264" : "VP8");
    for (const auto &[width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        Figures figures;
        if (!measure(width, height, figures))
            return 1;
        std::printf(
            "%dx%d@30: glass-to-glass median %.1f ms (min %.1f, max %.1f; %zu of %d flips seen); "
            "agent CPU %.0f %% of a core at %.1f fps decoded\n",
            width, height, median(figures.latencies),
            figures.latencies.empty() ? -1 : *std::min_element(figures.latencies.begin(), figures.latencies.end()),
            figures.latencies.empty() ? -1 : *std::max_element(figures.latencies.begin(), figures.latencies.end()),
            figures.latencies.size(), figures.flips, figures.cpuPercent, figures.framesPerSecond);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

// A failure the run did not expect is reported, not left to terminate().
int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "media latency benchmark failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "media latency benchmark failed: unknown exception\n");
    }
    return 1;
}
