#pragma once

#include "rtc/stream_tuning.h"

namespace zarvo {

struct SessionContext;

// What stream tuning acts on: the senders of the most recently started session (`sender`), measured
// against the known monitors and the selected screens.
rtc::TuningTarget tuningTarget(const SessionContext &context);

}  // namespace zarvo
