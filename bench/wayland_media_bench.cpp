// The agent serving a GNOME Wayland login beside the same agent serving an X11 login: one monitor of
// 1280x720 or 1920x1080, 30 frames/s, the viewer page's defaults. First the glass-to-glass latency: the
// two logins take turns in blocks of colour changes, each change in a colour of its own, the agent
// logging each frame's stages. Then, on agents that log nothing extra, the CPU of the agent, of the
// display server (Xvfb; mutter) and of PipeWire with one viewer: the screen still, typing and in full
// motion. With the argument "smoke": a few changes on Wayland alone, a check that the measurement and
// its stage breakdown still run. Reports only; exits non-zero only when it cannot measure.
#include "agent_stage.h"
#include "bench_main.h"
#include "bench_report.h"
#include "latency_tally.h"
#include "load_cpu.h"

#include <QSize>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace zarvo;
using namespace zarvo::bench;

constexpr int kBlocks = 3;
constexpr int kChangesPerBlock = 40;

struct Login {
    const char *name;
    AgentStage::Login kind;
    const char *how;
};
const Login kLogins[] = {
    {"x11", AgentStage::Login::X11,
     "Xvfb run by the user, a tone playing on the user's PulseAudio; the changes are an "
     "override-redirect window that the X server fills, captured by XDamage and XShm grabs"},
    {"wayland", AgentStage::Login::Wayland,
     "mutter --headless with one virtual monitor, PipeWire, WirePlumber and "
     "pipewire-pulse run by the user, a tone playing; the changes are a full-screen GTK 3 window painting "
     "itself (shared-memory buffers), captured as the compositor's screen-cast stream of the monitor through "
     "PipeWire (the cursor drawn in by the compositor)"},
};

// Both logins of one size side by side, each served by an agent of its own; nothing when one cannot
// be set up.
std::optional<std::vector<std::unique_ptr<AgentStage>>> standUp(int width, int height, bool frameTiming)
{
    std::vector<std::unique_ptr<AgentStage>> stages;
    for (const Login &login : kLogins) {
        stages.push_back(std::make_unique<AgentStage>(width, height, frameTiming, login.kind));
        if (!stages.back()->problem().isEmpty()) {
            std::fprintf(stderr, "cannot set up the %s login: %s\n", login.name, qPrintable(stages.back()->problem()));
            return std::nullopt;
        }
    }
    return stages;
}

std::optional<Json> measureLatency(int width, int height)
{
    auto stages = standUp(width, height, true);
    if (!stages)
        return std::nullopt;
    std::vector<LatencyTally> tallies(std::size(kLogins));
    int nextColour = 0;
    for (int block = 0; block < kBlocks; ++block) {
        for (std::size_t login = 0; login < std::size(kLogins); ++login) {
            AgentStage &stage = *(*stages)[login];
            // The agent's lines of this block's session alone.
            const qsizetype logFrom = stage.agent().output().size();
            const int page = stage.openViewer();
            if (page < 0) {
                std::fprintf(stderr, "the %s login shows no picture\n", kLogins[login].name);
                tallies[login].addFailedBlock();
                continue;
            }
            const FlipLatencies flips =
                measureColourFlips(stage.desktop(), stage.browser(), page, kChangesPerBlock, nextColour);
            nextColour += kChangesPerBlock;
            stage.closeViewer(page);
            tallies[login].addAgentBlock(block + 1, flips, stage.agent().output().mid(logFrom));
        }
    }
    Json figures = Json::object();
    for (std::size_t login = 0; login < std::size(kLogins); ++login) {
        figures[kLogins[login].name] = tallies[login].figures();
        figures[kLogins[login].name]["how"] = kLogins[login].how;
    }
    return figures;
}

// Each login's CPU by part with one viewer (null for a login whose viewer shows no picture).
std::optional<Json> measureCpu(int width, int height)
{
    auto stages = standUp(width, height, false);
    if (!stages)
        return std::nullopt;
    Json figures = Json::object();
    for (std::size_t login = 0; login < std::size(kLogins); ++login) {
        AgentStage &stage = *(*stages)[login];
        const std::unique_ptr<DesktopMotion> typing = stage.desktop().motion(kTypingArea, kTypingInterval);
        const std::unique_ptr<DesktopMotion> motion = stage.desktop().motion();
        const int page = stage.openFirstViewer();
        if (!typing || !motion || page < 0) {
            figures[kLogins[login].name] = Json();
            continue;
        }
        const auto processes = [&] {
            ProcessGroups groups = stage.desktop().pictureProcesses();
            groups["agent"] = stage.agentPids();
            return groups;
        };
        const auto framesShown = [&] {
            return stage.browser()
                .eval(page, QStringLiteral("return Object.values(zarvo.screens)[0].frames;"))
                .get<double>();
        };
        figures[kLogins[login].name] = measureLoadCpu(processes, *typing, *motion, framesShown);
        stage.closeViewer(page);
    }
    return figures;
}

int run(int &argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "smoke") {
        AgentStage stage(1280, 720, true, AgentStage::Login::Wayland);
        return latencySmoke(stage);
    }
    Json report = loadsDescription();
    report.update(Json{{"blocks", kBlocks}, {"changesPerBlock", kChangesPerBlock}, {"frameRate", 30}});
    bool complete = true;
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        std::optional<Json> figures = measureLatency(size.width(), size.height());
        const std::optional<Json> cpu = figures ? measureCpu(size.width(), size.height()) : std::nullopt;
        if (!cpu)
            return 1;
        for (const Login &login : kLogins) {
            (*figures)[login.name]["cpu"] = (*cpu)[login.name];
            // A login that showed no picture in a block or in its CPU windows leaves its figures short:
            // the run reports, then fails.
            complete = complete && (*figures)[login.name]["failedBlocks"] == 0 && !(*cpu)[login.name].is_null();
        }
        report["sizes"][QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString()] = *figures;
    }
    return writeSection(QStringLiteral("wayland_media"), report) && complete ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    return runBenchmark("wayland media", argc, argv, run);
}
