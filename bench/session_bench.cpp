// What a viewer's session costs and obeys, on the real agent at 1280x720: input latency (mouseMove
// at 500 per second from the viewer page to the X display), bitrate obedience under full motion,
// and the service process's resident memory over 100 sessions. Reports only; exits non-zero only
// when it cannot measure.
#include "agent_stage.h"
#include "bench_main.h"
#include "bench_report.h"
#include "bitrate_obedience.h"
#include "input_latency.h"
#include "session_memory.h"
#include "test_environment.h"

#include <cstdio>

namespace {

using namespace zarvo;
using namespace zarvo::bench;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

int run(int &, char **)
{
    // In a sanitizer build, a small quarantine keeps the agent's resident memory close to what it keeps.
    test::ScopedEnv quarantine("ASAN_OPTIONS", QStringLiteral("quarantine_size_mb=8"));
    AgentStage stage(kWidth, kHeight);
    const int page = stage.openFirstViewer();
    if (page < 0)
        return 1;
    const std::unique_ptr<DesktopMotion> motion = stage.desktop().motion();
    if (!motion) {
        std::fprintf(stderr, "cannot set up: the full motion has no display\n");
        return 1;
    }
    const std::optional<Json> input = measureInputLatency(stage, page, kWidth, kHeight);
    if (!input) {
        std::fprintf(stderr, "the viewer could not send its moves\n");
        return 1;
    }
    const Json bitrate = measureBitrateObedience(stage, *motion, page);
    stage.closeViewer(page);
    const std::optional<Json> memory = measureSessionMemory(stage);
    if (!memory)
        return 1;
    const bool written = writeSection(QStringLiteral("input_latency"), *input) &&
                         writeSection(QStringLiteral("bitrate_obedience"), bitrate) &&
                         writeSection(QStringLiteral("session_memory"), *memory);
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    return zarvo::bench::runBenchmark("session", argc, argv, run);
}
