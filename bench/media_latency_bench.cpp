// Glass-to-glass latency and sender CPU of the agent at 1280x720 and 1920x1080, 30 frames/s, the
// viewer page's default codec and bitrate, against two baselines on the same screen and the same
// headless Chromium: Chromium itself sharing the screen over WebRTC, and x11vnc with noVNC. The
// setups take turns in blocks; each block measures colour changes, then the sender's CPU with the
// screen still and with full motion. With the argument "smoke": a few changes to the agent alone, a
// check that the measurement still runs. Reports only; exits non-zero only when it cannot measure.
#include "agent_stage.h"
#include "bench_report.h"
#include "chromium_share.h"
#include "colour_flips.h"
#include "core/log.h"
#include "figures.h"
#include "motion_painter.h"
#include "process_usage.h"
#include "vnc_share.h"
#include "wait.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <functional>
#include <map>

namespace {

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::bench;

constexpr int kBlocks = 3;
constexpr int kChangesPerBlock = 40;
constexpr auto kCpuWindow = 3s;

// One way of getting the screen to the viewer's browser.
struct Setup {
    std::string name;
    std::function<int()> start;  // answers the receiving page, or -1
    std::function<void()> stop;
    std::function<QList<qint64>()> senderPids;
    QString framesShown;  // an expression in the page: frames shown so far (empty: not counted)
};

struct Tally {
    int failedBlocks = 0;
    int flips = 0;
    std::vector<double> latencies;
    std::vector<double> cpuStill;
    std::vector<double> cpuMotion;
    std::vector<double> motionFps;
};

double percentOfCore(const CpuWindow &window)
{
    return rounded(100 * window.coresUsed());
}

// One block of a setup: colour changes, then the CPU with the screen still and in full motion. False
// when the setup showed no picture.
bool measureBlock(AgentStage &stage, MotionPainter &motion, const Setup &setup, Tally &tally)
{
    const int page = setup.start();
    if (page < 0) {
        std::fprintf(stderr, "%s shows no picture\n", setup.name.c_str());
        return false;
    }
    const FlipLatencies flips = measureColourFlips(stage.scene(), stage.browser(), page, kChangesPerBlock);
    tally.flips += flips.flips;
    tally.latencies.insert(tally.latencies.end(), flips.latencies.begin(), flips.latencies.end());

    const CpuWindow still(setup.senderPids());
    test::pumpEvents(kCpuWindow);
    tally.cpuStill.push_back(percentOfCore(still));

    const auto framesShown = [&] {
        return setup.framesShown.isEmpty()
                   ? 0.0
                   : stage.browser().eval(page, QStringLiteral("return %1;").arg(setup.framesShown)).get<double>();
    };
    motion.start();
    test::pumpEvents(500ms);
    const double framesBefore = framesShown();
    const double motionStarted = nowMs();
    const CpuWindow moving(setup.senderPids());
    test::pumpEvents(kCpuWindow);
    tally.cpuMotion.push_back(percentOfCore(moving));
    if (!setup.framesShown.isEmpty())
        tally.motionFps.push_back(rounded((framesShown() - framesBefore) * 1000 / (nowMs() - motionStarted)));
    motion.stop();
    setup.stop();
    return true;
}

Json averageOf(const std::vector<double> &values)
{
    if (values.empty())
        return nullptr;
    double sum = 0;
    for (double value : values)
        sum += value;
    return rounded(sum / double(values.size()));
}

Json figuresOf(const Tally &tally)
{
    return Json{{"failedBlocks", tally.failedBlocks},      {"changes", tally.flips},
                {"latencyMs", summarize(tally.latencies)}, {"cpuStillPercent", averageOf(tally.cpuStill)},
                {"cpuStillPerBlock", tally.cpuStill},      {"cpuMotionPercent", averageOf(tally.cpuMotion)},
                {"cpuMotionPerBlock", tally.cpuMotion},    {"motionFramesPerSecond", tally.motionFps}};
}

std::optional<Json> measureSize(int width, int height)
{
    AgentStage stage(width, height);
    if (!stage.problem().isEmpty()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(stage.problem()));
        return std::nullopt;
    }
    const QString display = stage.media().displayName();
    MotionPainter motion(display);
    ChromiumShare chromium(display, stage.browser());
    VncShare vnc(display, stage.browser());
    if (!motion.ok() || !chromium.running() || !vnc.problem().isEmpty()) {
        std::fprintf(stderr, "cannot set up the baselines: %s %s\n", qPrintable(vnc.problem()),
                     qPrintable(chromium.log()));
        return std::nullopt;
    }
    int agentPage = -1;
    const std::vector<Setup> setups{
        {"agent", [&] { return agentPage = stage.openViewer(); }, [&] { stage.closeViewer(agentPage); },
         [&] { return QList<qint64>{stage.servicePid()}; }, QStringLiteral("Object.values(zarvo.screens)[0].frames")},
        {"chromium", [&] { return chromium.start(); }, [&] { chromium.stop(); }, [&] { return chromium.senderPids(); },
         QStringLiteral("zarvo.frames")},
        {"x11vnc", [&] { return vnc.start(); }, [&] { vnc.stop(); }, [&] { return QList<qint64>{vnc.senderPid()}; },
         QString()},
    };
    std::map<std::string, Tally> tallies;
    for (int block = 0; block < kBlocks; ++block) {
        for (const Setup &setup : setups) {
            if (!measureBlock(stage, motion, setup, tallies[setup.name]))
                ++tallies[setup.name].failedBlocks;
        }
    }
    Json figures = Json::object();
    for (const Setup &setup : setups)
        figures[setup.name] = figuresOf(tallies[setup.name]);
    const auto p50 = [&](const std::string &name) { return figures[name]["latencyMs"]["p50"]; };
    for (const char *baseline : {"chromium", "x11vnc"}) {
        if (p50("agent").is_number() && p50(baseline).is_number() && p50(baseline).get<double>() > 0)
            figures["agentOver"][baseline] = rounded(p50("agent").get<double>() / p50(baseline).get<double>(), 2);
    }
    return figures;
}

int smoke()
{
    AgentStage stage(1280, 720);
    if (!stage.problem().isEmpty()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(stage.problem()));
        return 1;
    }
    const int page = stage.openViewer();
    if (page < 0) {
        std::fprintf(stderr, "the viewer shows no picture:\n%s\n", qPrintable(stage.agent().output().right(5000)));
        return 1;
    }
    const FlipLatencies flips = measureColourFlips(stage.scene(), stage.browser(), page, 8);
    stage.closeViewer(page);
    std::printf("agent 1280x720@30: %zu of %d colour changes seen, latency %s ms\n", flips.latencies.size(),
                flips.flips, summarize(flips.latencies).dump().c_str());
    return flips.latencies.empty() ? 1 : 0;
}

int run(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    setConsoleSink([](const QString &) {});  // the session traces would drown the figures
    if (argc > 1 && QByteArray(argv[1]) == "smoke")
        return smoke();
    Json report{{"blocks", kBlocks}, {"changesPerBlock", kChangesPerBlock}, {"frameRate", 30}};
    for (const auto &[width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        const std::optional<Json> figures = measureSize(width, height);
        if (!figures)
            return 1;
        report["sizes"][QStringLiteral("%1x%2").arg(width).arg(height).toStdString()] = *figures;
    }
    // A setup that showed no picture in a block leaves its figures short: the run reports, then fails.
    bool complete = true;
    for (const auto &[size, setups] : report["sizes"].items()) {
        for (const auto &[name, figures] : setups.items())
            complete = complete && figures.value("failedBlocks", 0) == 0;
    }
    return writeSection(QStringLiteral("media_latency"), report) && complete ? 0 : 1;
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
