#include "bitrate_obedience.h"

#include "colour_flips.h"
#include "figures.h"
#include "wait.h"

#include <algorithm>

namespace zarvo::bench {

namespace {

using namespace std::chrono_literals;

constexpr double kFollowMs = 6000;
constexpr double kWindowMs = 500;
constexpr double kSteadyFromMs = 2000;

double bytesReceived(AgentStage &stage, int page)
{
    return stage.browser()
        .eval(page, QStringLiteral("return (await zarvo.stats()).video[0].bytesReceived;"))
        .get<double>();
}

// The received rate in Mbit/s over consecutive windows after `from`, with each window's end (ms after
// `from`).
std::vector<std::pair<double, double>> followRate(AgentStage &stage, int page, double from)
{
    std::vector<std::pair<double, double>> rates;
    double lastBytes = bytesReceived(stage, page);
    double lastAt = nowMs();
    while (lastAt - from < kFollowMs) {
        test::pumpEvents(std::chrono::milliseconds(int(kWindowMs)));
        const double bytes = bytesReceived(stage, page);
        const double at = nowMs();
        rates.emplace_back(at - from, (bytes - lastBytes) * 8 / 1000 / (at - lastAt));
        lastBytes = bytes;
        lastAt = at;
    }
    return rates;
}

Json obedienceTo(AgentStage &stage, int page, double maximum)
{
    const double setAt = nowMs();
    stage.browser().eval(page, QStringLiteral("document.getElementById('maxBitrate').value = '%1'; "
                                              "return zarvo.sendControl('changeMaxBitrate');")
                                   .arg(maximum));
    const auto rates = followRate(stage, page, setAt);
    // From the end of the last window above 1.1 x the maximum: every window after it keeps within.
    double withinFromMs = 0;
    std::vector<double> steady;
    for (const auto &[endMs, rate] : rates) {
        if (rate > 1.1 * maximum)
            withinFromMs = endMs;
        if (endMs - kWindowMs >= kSteadyFromMs)
            steady.push_back(rate);
    }
    const bool settled = withinFromMs < rates.back().first;
    Json windows = Json::array();
    for (const auto &[endMs, rate] : rates)
        windows.push_back(rounded(rate, 2));
    const auto [low, high] = std::minmax_element(steady.begin(), steady.end());
    return Json{{"maxMbps", maximum},
                {"withinAfterMs", settled ? Json(rounded(withinFromMs)) : Json(nullptr)},
                {"steadyMinMbps", steady.empty() ? Json(nullptr) : Json(rounded(*low, 2))},
                {"steadyMaxMbps", steady.empty() ? Json(nullptr) : Json(rounded(*high, 2))},
                {"windowsMbps", windows}};
}

}  // namespace

Json measureBitrateObedience(AgentStage &stage, DesktopMotion &motion, int page)
{
    motion.start();
    test::pumpEvents(2s);
    const auto before = followRate(stage, page, nowMs());
    double sum = 0;
    for (const auto &[endMs, rate] : before)
        sum += rate;
    // The page's own minimum (0.5) would stand above the smaller maximum: it goes below both first.
    stage.browser().eval(page, QStringLiteral("document.getElementById('minBitrate').value = '0.1'; "
                                              "return zarvo.sendControl('changeMinBitrate');"));
    Json figures{{"defaultRateMbps", rounded(sum / double(before.size()), 2)}, {"windowMs", kWindowMs}};
    for (double maximum : {1.0, 0.3})
        figures["steps"].push_back(obedienceTo(stage, page, maximum));
    motion.stop();
    return figures;
}

}  // namespace zarvo::bench
