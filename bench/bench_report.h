#pragma once

#include "core/json.h"

#include <QString>

namespace zarvo::bench {

// One benchmark's figures: printed, and written as <name>.json into the folder ZARVO_BENCH_REPORT_DIR
// names (scripts/bench collects them into its report). False when the file cannot be written.
bool writeSection(const QString &name, const Json &figures);

}  // namespace zarvo::bench
