#pragma once

#include "core/json.h"

#include <vector>

namespace zarvo::bench {

// A sample's count and its median, 95th and 99th percentile, minimum and maximum (nulls when empty).
Json summarize(std::vector<double> samples);
// CPU seconds (user and system) this process has used so far.
double processCpuSeconds();
// `value` rounded to `decimals` decimals, for the report.
double rounded(double value, int decimals = 1);

}  // namespace zarvo::bench
