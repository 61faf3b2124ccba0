// Throughput of the command path with the fake platform (Google Benchmark): viewer commands through
// the dispatcher's handleMsg into the native side, and the signing and JSON encoding of one API
// request. The figures go into the report as well as the console.
#include "bench_main.h"
#include "bench_report.h"
#include "core/log.h"
#include "dispatch_fixture.h"
#include "net/request_signature.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

using namespace zarvo;

// The dispatcher's test fixture with one open session, outside a test run.
class DispatchStage : public test::DispatchTest {
public:
    using DispatchTest::handleText;
    using DispatchTest::native;
    void TestBody() override {}
};

void dispatchCommands(benchmark::State &state, const char *data)
{
    DispatchStage stage;
    setConsoleSink([](const QString &) {});
    const QString text = dumpCompact(Json{{"msgType", "remoteCmd"}, {"data", Json::parse(data)}});
    std::int64_t handled = 0;
    for (auto _ : state) {
        stage.handleText(text);
        // The fake platform records every call: forgotten now and then, so that memory stays flat.
        if (++handled % 4096 == 0)
            stage.native().clearCalls();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(dispatchCommands, mouseMove, R"({"type":"mouseMove","x":0.5,"y":0.25,"screenid":0})");
BENCHMARK_CAPTURE(dispatchCommands, keyboardPressKey, R"({"type":"keyboardPressKey","key":[87,51]})");

void signRequest(benchmark::State &state)
{
    DispatchStage stage;  // the test environment's deployment settings
    const Json body{{"remoteDeskUserUuid", "AB12CD34"},
                    {"deviceName", "desk-01"},
                    {"screens", Json::array({Json{{"id", 0}, {"width", 1920}, {"height", 1080}}})},
                    {"version", "1.0.0"}};
    for (auto _ : state) {
        const Json signedBody = handleSign(body, QStringLiteral("nonce-0123456789"), 1'700'000'000'000);
        benchmark::DoNotOptimize(dumpCompact(signedBody));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(signRequest);

// Collects each benchmark's rate for the report, and prints as the console reporter does.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end())
                figures[run.benchmark_name()] = Json{{"perSecond", std::round(double(rate->second))},
                                                     {"microsecondsEach", std::round(1e7 / double(rate->second)) / 10}};
        }
    }
    Json figures = Json::object();
};

int run(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return bench::writeSection(QStringLiteral("dispatch"), reporter.figures) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    return zarvo::bench::runBenchmark("dispatch", argc, argv, run);
}
