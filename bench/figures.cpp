#include "figures.h"

#include <algorithm>
#include <cmath>
#include <sys/resource.h>

namespace zarvo::bench {

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

Json summarize(std::vector<double> samples)
{
    if (samples.empty())
        return Json{{"count", 0},     {"p50", nullptr}, {"p95", nullptr},
                    {"p99", nullptr}, {"min", nullptr}, {"max", nullptr}};
    std::sort(samples.begin(), samples.end());
    // Nearest rank: the smallest sample that at least `share` of them do not exceed.
    const auto rank = [&](double share) {
        const auto index = std::size_t(std::ceil(share * double(samples.size())));
        return rounded(samples[std::clamp<std::size_t>(index, 1, samples.size()) - 1]);
    };
    return Json{{"count", samples.size()},
                {"p50", rank(0.5)},
                {"p95", rank(0.95)},
                {"p99", rank(0.99)},
                {"min", rounded(samples.front())},
                {"max", rounded(samples.back())}};
}

}  // namespace zarvo::bench
