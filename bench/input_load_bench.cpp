// The viewer's input kept at 500 mouse moves a second for five minutes (ZARVO_INPUT_LOAD_SECONDS sets
// another length) on the real agent at 1280x720: latency of each minute and the service's resident
// memory, which stay level when nothing queues up without bound. Reports only; exits non-zero only
// when it cannot measure.
#include "agent_stage.h"
#include "bench_main.h"
#include "bench_report.h"
#include "input_latency.h"

#include <cstdio>

namespace {

using namespace zarvo;
using namespace zarvo::bench;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kDefaultSeconds = 300;

std::chrono::seconds loadDuration()
{
    bool valid = false;
    const int seconds = qEnvironmentVariableIntValue("ZARVO_INPUT_LOAD_SECONDS", &valid);
    return std::chrono::seconds(valid && seconds > 0 ? seconds : kDefaultSeconds);
}

int run(int &, char **)
{
    AgentStage stage(kWidth, kHeight);
    const int page = stage.openFirstViewer();
    if (page < 0)
        return 1;
    const std::optional<Json> load = measureInputLoad(stage, page, kWidth, kHeight, loadDuration());
    if (!load) {
        std::fprintf(stderr, "the viewer could not send its moves\n");
        return 1;
    }
    stage.closeViewer(page);
    return writeSection(QStringLiteral("input_load"), *load) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    return zarvo::bench::runBenchmark("input_load", argc, argv, run);
}
