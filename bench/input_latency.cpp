#include "input_latency.h"

#include "figures.h"
#include "motion_recorder.h"
#include "wait.h"

#include <QElapsedTimer>

#include <cmath>
#include <map>

namespace zarvo::bench {

namespace {

using namespace std::chrono_literals;

constexpr int kMoves = 1000;
constexpr double kIntervalMs = 2;  // 500 per second
// The points: rows of kPerRow points kStep pixels apart; the move aims at a pixel's centre, so that
// the agent's rounding either way still names the same point.
constexpr int kPerRow = 250;
constexpr int kStep = 4;
constexpr int kMargin = 20;
// A burst's last motions are waited for this long at most before the next burst reuses its points.
constexpr auto kLastArrival = 2s;

// The page sends on a busy loop: timers cannot keep a 2 ms pace.
const char *kSender = R"(
const [moves, interval, perRow, step, margin, width, height] = [%1, %2, %3, %4, %5, %6, %7];
const screen = zarvo.screenInfo[0].screenid;
const sentAt = [];
let due = performance.now() + 20;
for (let i = 0; i < moves; i++, due += interval) {
  while (performance.now() < due);
  const x = margin + step * (i % perRow) + 0.5;
  const y = margin + step * Math.floor(i / perRow) + 0.5;
  sentAt.push(performance.timeOrigin + performance.now());
  if (!zarvo.moveTo(screen, x / width, y / height)) return null;
}
return sentAt;)";

// What one burst of kMoves moves did.
struct Burst {
    std::vector<double> latencies;
    int arrived = 0;
    double sendingMs = 0;
};

// The move whose point a motion reached, or -1.
int moveAt(const MotionRecorder::Motion &motion)
{
    const long column = std::lround(double(motion.x - kMargin) / kStep);
    const long row = std::lround(double(motion.y - kMargin) / kStep);
    const long move = row * kPerRow + column;
    return column >= 0 && column < kPerRow && move >= 0 && move < kMoves ? int(move) : -1;
}

// Sends one burst and matches the motions to its moves (the first arrival at a point counts).
std::optional<Burst> sendBurst(AgentStage &stage, MotionRecorder &recorder, int page, int width, int height)
{
    // The moves name the screen by the id the agent's screen list gives it.
    if (!stage.browser().waitFor(page, "Array.isArray(zarvo.screenInfo) && zarvo.screenInfo.length > 0", 10s))
        return std::nullopt;
    const Json sentAt = stage.browser().eval(page, QString::fromLatin1(kSender)
                                                       .arg(kMoves)
                                                       .arg(kIntervalMs)
                                                       .arg(kPerRow)
                                                       .arg(kStep)
                                                       .arg(kMargin)
                                                       .arg(width)
                                                       .arg(height));
    if (!sentAt.is_array() || sentAt.size() != std::size_t(kMoves))
        return std::nullopt;
    std::map<int, double> arrivals;
    const auto collect = [&] {
        for (const MotionRecorder::Motion &motion : recorder.take())
            if (const int move = moveAt(motion); move >= 0)
                arrivals.emplace(move, motion.arrivedAt);
        return arrivals.count(kMoves - 1) > 0;
    };
    test::waitUntil(collect, kLastArrival);
    Burst burst;
    burst.arrived = int(arrivals.size());
    burst.sendingMs = sentAt.back().get<double>() - sentAt.front().get<double>();
    burst.latencies.reserve(arrivals.size());
    for (const auto &[move, arrivedAt] : arrivals)
        burst.latencies.push_back(arrivedAt - sentAt[std::size_t(move)].get<double>());
    return burst;
}

double perSecond(int moves, double sendingMs)
{
    return rounded(sendingMs > 0 ? (moves - 1) * 1000 / sendingMs : 0);
}

}  // namespace

std::optional<Json> measureInputLatency(AgentStage &stage, int page, int width, int height)
{
    MotionRecorder recorder(stage.media().displayName());
    if (!recorder.ok())
        return std::nullopt;
    const std::optional<Burst> burst = sendBurst(stage, recorder, page, width, height);
    if (!burst)
        return std::nullopt;
    return Json{{"sent", kMoves},
                {"sentPerSecond", perSecond(kMoves, burst->sendingMs)},
                {"arrived", burst->arrived},
                {"latencyMs", summarize(burst->latencies)}};
}

std::optional<Json> measureInputLoad(AgentStage &stage, int page, int width, int height, std::chrono::seconds duration)
{
    MotionRecorder recorder(stage.media().displayName());
    if (!recorder.ok())
        return std::nullopt;
    Json minutes = Json::array();
    std::vector<double> all;
    std::vector<double> minute;
    int bursts = 0;
    int sent = 0;
    int arrived = 0;
    double sendingMs = 0;
    const auto closeMinute = [&] {
        minutes.push_back(Json{{"minute", minutes.size() + 1},
                               {"latencyMs", summarize(minute)},
                               {"residentKiB", stage.agent().residentKiB()}});
        all.insert(all.end(), minute.begin(), minute.end());
        minute.clear();
    };
    QElapsedTimer elapsed;
    elapsed.start();
    QElapsedTimer thisMinute;
    thisMinute.start();
    while (elapsed.elapsed() < std::chrono::milliseconds(duration).count()) {
        const std::optional<Burst> burst = sendBurst(stage, recorder, page, width, height);
        if (!burst)
            return std::nullopt;
        ++bursts;
        sent += kMoves;
        arrived += burst->arrived;
        sendingMs += burst->sendingMs;
        minute.insert(minute.end(), burst->latencies.begin(), burst->latencies.end());
        if (thisMinute.elapsed() >= 60'000) {
            closeMinute();
            thisMinute.restart();
        }
    }
    if (!minute.empty())
        closeMinute();
    const double seconds = double(elapsed.elapsed()) / 1000;
    return Json{{"seconds", rounded(seconds)},
                {"sent", sent},
                {"sentPerSecond", rounded(sent / seconds)},
                {"sendingPerSecond", perSecond(kMoves, sendingMs / bursts)},
                {"arrived", arrived},
                {"latencyMs", summarize(all)},
                {"minutes", minutes}};
}

}  // namespace zarvo::bench
