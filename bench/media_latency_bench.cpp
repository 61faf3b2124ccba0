// Glass-to-glass latency and sender CPU of the agent at 1280x720 and 1920x1080, 30 frames/s, the
// viewer page's default codec and bitrate, against two baselines on the same screen and the same
// headless Chromium: Chromium itself sharing the screen over WebRTC, and x11vnc with noVNC. First the
// latency: the setups take turns in blocks of colour changes, the agent logging each frame's stages,
// which are joined with the viewer's times of the frames. Then the sender's CPU, on an agent that logs
// nothing extra: the screen still, typing and in full motion, with 1, 2 and 4 receiving pages at
// 1280x720 (1 at 1920x1080). With the argument "smoke": a few changes to the agent alone, a check that
// the measurement and its stage breakdown still run. Reports only; exits non-zero only when it cannot
// measure.
#include "agent_stage.h"
#include "bench_main.h"
#include "bench_report.h"
#include "chromium_share.h"
#include "colour_flips.h"
#include "figures.h"
#include "latency_tally.h"
#include "load_cpu.h"
#include "vnc_share.h"
#include "wait.h"

#include <QSize>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace {

using namespace zarvo;
using namespace zarvo::bench;

constexpr int kBlocks = 3;
constexpr int kChangesPerBlock = 40;

// One way of getting the screen to the viewer's browser.
struct Setup {
    std::string name;
    std::string how;             // how it is set up, for the report
    std::function<int()> open;   // one more receiving page, or -1
    std::function<void()> stop;  // closes every page
    std::function<QList<qint64>()> senderPids;
    QString framesShown;  // an expression in a page: frames shown so far (empty: not counted)
};

// The agent and both baselines on one screen of width x height, ready to open receiving pages.
class Stand {
public:
    Stand(int width, int height, bool frameTiming) : stage(width, height, frameTiming)
    {
        if (!stage.problem().isEmpty()) {
            problem = stage.problem();
            return;
        }
        chromium.emplace(*stage.media().userDesktop, stage.browser());
        vnc.emplace(*stage.media().userDesktop, stage.browser());
        if (!chromium->running() || !vnc->problem().isEmpty()) {
            problem = QStringLiteral("the baselines: ") + vnc->problem() + QLatin1Char(' ') + chromium->log();
            return;
        }
        setups = {
            {"agent",
             "the service as systemd starts it, serving a user's graphical login; the viewer page's defaults: "
             "H.264 from the encoder the agent picks (x264 without VA-API), at most 3 Mbit/s and at least 0.5, "
             "degradation balanced, 30 frames/s; the stream asks for zero playout delay",
             [this] {
                 const int page = stage.openViewer();
                 if (page >= 0)
                     agentPages.push_back(page);
                 return page;
             },
             [this] {
                 for (int page : std::exchange(agentPages, {}))
                     stage.closeViewer(page);
             },
             [this] { return QList<qint64>{stage.servicePid()}; },
             QStringLiteral("Object.values(zarvo.screens)[0].frames")},
            {"chromium",
             "a windowed Chromium on the same display: getDisplayMedia at 30 frames/s (the whole screen, picked by "
             "--auto-select-desktop-capture-source), the content hint a screen gets; H.264 constrained baseline "
             "first (setCodecPreferences), maxBitrate 3 Mbit/s and maxFramerate 30, degradation balanced; the "
             "receiving page sets jitterBufferTarget 0",
             [this] { return chromium->start(); }, [this] { chromium->stop(); },
             [this] { return chromium->senderPids(); }, QStringLiteral("zarvo.frames")},
            {"x11vnc",
             "x11vnc -wait 1 -defer 1 (loopback, shared) and noVNC with its default encodings through websockify; "
             "the page reads its canvas at every animation frame",
             [this] { return vnc->start(); }, [this] { vnc->stop(); },
             [this] { return QList<qint64>{vnc->senderPid()}; }, QString()},
        };
    }
    Stand(const Stand &) = delete;
    Stand &operator=(const Stand &) = delete;

    AgentStage stage;
    std::optional<ChromiumShare> chromium;
    std::optional<VncShare> vnc;
    std::vector<int> agentPages;
    std::vector<Setup> setups;
    QString problem;
    // The colour of the next change (distinctColour): every block goes on from the one before.
    int nextColour = 0;
};

struct Tally {
    LatencyTally changes;
    Json sending;  // how the stream was sent, where the sender says
};

// The latency blocks of one size: figures per setup, or nothing when the stand cannot be set up.
std::optional<Json> measureLatency(int width, int height)
{
    Stand stand(width, height, true);
    if (!stand.problem.isEmpty()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(stand.problem));
        return std::nullopt;
    }
    std::map<std::string, Tally> tallies;
    for (int block = 0; block < kBlocks; ++block) {
        for (const Setup &setup : stand.setups) {
            Tally &tally = tallies[setup.name];
            // The agent's lines of this block's session alone.
            const qsizetype logFrom = stand.stage.agent().output().size();
            const int page = setup.open();
            if (page < 0) {
                std::fprintf(stderr, "%s shows no picture\n", setup.name.c_str());
                tally.changes.addFailedBlock();
                continue;
            }
            const FlipLatencies flips = measureColourFlips(stand.stage.desktop(), stand.stage.browser(), page,
                                                           kChangesPerBlock, stand.nextColour);
            stand.nextColour += kChangesPerBlock;
            if (setup.name == "chromium" && tally.sending.is_null())
                tally.sending = stand.chromium->sending();
            setup.stop();
            if (setup.name == "agent")
                tally.changes.addAgentBlock(block + 1, flips, stand.stage.agent().output().mid(logFrom));
            else
                tally.changes.addViewerBlock(block + 1, flips);
        }
    }
    Json figures = Json::object();
    for (const Setup &setup : stand.setups) {
        const Tally &tally = tallies[setup.name];
        figures[setup.name] = tally.changes.figures();
        figures[setup.name]["how"] = setup.how;
        figures[setup.name]["sending"] = tally.sending;
    }
    return figures;
}

// The sender's CPU with the pages open now: the screen still, typing, in full motion (and the frames/s
// the first page showed meanwhile).
Json cpuWindows(const Setup &setup, AgentStage &stage, int firstPage, DesktopMotion &typing, DesktopMotion &motion)
{
    const auto framesShown = [&] {
        return stage.browser().eval(firstPage, QStringLiteral("return %1;").arg(setup.framesShown)).get<double>();
    };
    const auto pauseSound = [&stage](bool paused) {
        if (stage.media().tone)
            stage.media().tone->setPaused(paused);
    };
    const Json loads = measureLoadCpu(
        [&] {
            return ProcessGroups{{"sender", setup.senderPids()}};
        },
        typing, motion, setup.framesShown.isEmpty() ? std::function<double()>() : framesShown, pauseSound);
    Json figures{{"motionFps", loads["motionFps"]}};
    for (const char *load : {"still", "stillSilent", "typing", "motion"})
        figures[load] = loads[load]["sender"];
    return figures;
}

// What each receiving page past the first costs: (CPU with n - CPU with 1) / (n - 1).
Json extraControllerCost(const Json &cpu)
{
    Json cost = Json::object();
    const Json one = cpu.value("1", Json());
    for (const auto &[count, figures] : cpu.items()) {
        const int n = std::stoi(count);
        if (n < 2 || figures.is_null() || one.is_null())
            continue;
        for (const char *load : {"still", "typing", "motion"})
            cost[count][load] = rounded((figures[load].get<double>() - one[load].get<double>()) / (n - 1));
    }
    return cost;
}

// Opens one more receiving page of a setup, a second time if the first shows nothing (a busy machine
// can keep a page's first picture back); -1 when neither shows a picture.
int openPage(const Setup &setup, std::size_t opened)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int page = setup.open();
        if (page >= 0)
            return page;
        std::fprintf(stderr, "%s shows no picture on page %zu\n", setup.name.c_str(), opened + 1);
    }
    return -1;
}

// The CPU of each setup with `counts` receiving pages (null from a count whose page shows no picture
// on), or nothing when the stand cannot be set up.
std::optional<Json> measureCpu(int width, int height, const std::vector<int> &counts)
{
    Stand stand(width, height, false);
    if (!stand.problem.isEmpty()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(stand.problem));
        return std::nullopt;
    }
    const std::unique_ptr<DesktopMotion> typing = stand.stage.desktop().motion(kTypingArea, kTypingInterval);
    const std::unique_ptr<DesktopMotion> motion = stand.stage.desktop().motion();
    if (!typing || !motion)
        return std::nullopt;
    Json figures = Json::object();
    for (const Setup &setup : stand.setups) {
        Json cpu = Json::object();
        std::vector<int> pages;
        for (int count : counts) {
            while (int(pages.size()) < count && (pages.empty() || pages.back() >= 0))
                pages.push_back(openPage(setup, pages.size()));
            cpu[std::to_string(count)] =
                pages.back() >= 0 ? cpuWindows(setup, stand.stage, pages.front(), *typing, *motion) : Json();
        }
        setup.stop();
        figures[setup.name] = Json{{"cpu", cpu}, {"extraControllerCost", extraControllerCost(cpu)}};
    }
    return figures;
}

std::optional<Json> measureSize(int width, int height, const std::vector<int> &counts)
{
    std::optional<Json> figures = measureLatency(width, height);
    const std::optional<Json> cpu = figures ? measureCpu(width, height, counts) : std::nullopt;
    if (!cpu)
        return std::nullopt;
    for (const auto &[name, setupCpu] : cpu->items())
        (*figures)[name].update(setupCpu);
    const auto p50 = [&](const std::string &name) { return (*figures)[name]["latencyMs"]["p50"]; };
    for (const char *baseline : {"chromium", "x11vnc"}) {
        if (p50("agent").is_number() && p50(baseline).is_number() && p50(baseline).get<double>() > 0)
            (*figures)["agentOver"][baseline] = rounded(p50("agent").get<double>() / p50(baseline).get<double>(), 2);
    }
    return figures;
}

int run(int &argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "smoke") {
        AgentStage stage(1280, 720, true);
        return latencySmoke(stage);
    }
    Json report = loadsDescription();
    report.update(Json{{"blocks", kBlocks}, {"changesPerBlock", kChangesPerBlock}, {"frameRate", 30}});
    const std::vector<std::pair<QSize, std::vector<int>>> sizes{{QSize(1280, 720), {1, 2, 4}},
                                                                {QSize(1920, 1080), {1}}};
    for (const auto &[size, counts] : sizes) {
        const std::optional<Json> figures = measureSize(size.width(), size.height(), counts);
        if (!figures)
            return 1;
        report["sizes"][QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString()] = *figures;
    }
    // A setup that showed no picture in a block or on a page leaves its figures short: the run
    // reports, then fails.
    bool complete = true;
    for (const auto &[size, setups] : report["sizes"].items()) {
        for (const auto &[name, figures] : setups.items()) {
            complete = complete && figures.value("failedBlocks", 0) == 0;
            const Json cpu = figures.value("cpu", Json::object());
            for (const auto &[count, windows] : cpu.items())
                complete = complete && !windows.is_null();
        }
    }
    return writeSection(QStringLiteral("media_latency"), report) && complete ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    return runBenchmark("media latency", argc, argv, run);
}
