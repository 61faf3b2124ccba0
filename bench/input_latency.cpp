#include "input_latency.h"

#include "figures.h"
#include "motion_recorder.h"
#include "wait.h"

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

}  // namespace

std::optional<Json> measureInputLatency(AgentStage &stage, int page, int width, int height)
{
    MotionRecorder recorder(stage.media().displayName());
    if (!recorder.ok())
        return std::nullopt;
    const Json sentAt = stage.browser().eval(page, QString::fromLatin1(kSender)
                                                       .arg(kMoves)
                                                       .arg(kIntervalMs)
                                                       .arg(kPerRow)
                                                       .arg(kStep)
                                                       .arg(kMargin)
                                                       .arg(width)
                                                       .arg(height));
    if (!sentAt.is_array())
        return std::nullopt;
    test::pumpEvents(1s);
    // Each motion back to the move that asked for its point; the first arrival counts.
    std::map<int, double> arrivals;
    for (const MotionRecorder::Motion &motion : recorder.take()) {
        const long column = std::lround(double(motion.x - kMargin) / kStep);
        const long row = std::lround(double(motion.y - kMargin) / kStep);
        const long move = row * kPerRow + column;
        if (column >= 0 && column < kPerRow && move >= 0 && move < kMoves)
            arrivals.emplace(int(move), motion.arrivedAt);
    }
    std::vector<double> latencies;
    latencies.reserve(arrivals.size());
    for (const auto &[move, arrivedAt] : arrivals)
        latencies.push_back(arrivedAt - sentAt[std::size_t(move)].get<double>());
    const double sendingMs = sentAt.back().get<double>() - sentAt.front().get<double>();
    return Json{{"sent", kMoves},
                {"sentPerSecond", rounded(sendingMs > 0 ? (kMoves - 1) * 1000 / sendingMs : 0)},
                {"arrived", arrivals.size()},
                {"latencyMs", summarize(latencies)}};
}

}  // namespace zarvo::bench
