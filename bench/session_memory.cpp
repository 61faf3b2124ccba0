#include "session_memory.h"

#include "figures.h"
#include "wait.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>

namespace zarvo::bench {

namespace {

using namespace std::chrono_literals;

constexpr int kSessions = 100;

// Resident memory once the service has let the last session go and a moment has passed.
qint64 settledKiB(AgentStage &stage)
{
    test::pumpEvents(2s);
    return stage.agent().residentKiB();
}

}  // namespace

std::optional<Json> measureSessionMemory(AgentStage &stage)
{
    Json figures{{"sessions", kSessions}, {"idleKiB", settledKiB(stage)}};
    QElapsedTimer clock;
    clock.start();
    for (int session = 1; session <= kSessions; ++session) {
        const int page = stage.openViewer();
        if (page < 0) {
            std::fprintf(stderr, "session %d shows no picture\n", session);
            return std::nullopt;
        }
        if (session == 1 || session == kSessions / 2)
            figures[QStringLiteral("duringSession%1KiB").arg(session).toStdString()] = stage.agent().residentKiB();
        stage.closeViewer(page);
        if (session == 1 || session == kSessions)
            figures[QStringLiteral("afterSession%1KiB").arg(session).toStdString()] = settledKiB(stage);
    }
    figures["secondsPerSession"] = rounded(double(clock.elapsed()) / kSessions / 1000, 2);
    const double first = figures["afterSession1KiB"].get<double>();
    figures["growthPercent"] =
        first > 0 ? std::round(1000 * (figures["afterSession100KiB"].get<double>() - first) / first) / 10 : 0;
    return figures;
}

}  // namespace zarvo::bench
