#pragma once

#include "core/json.h"

namespace zarvo {

struct SessionContext;

// The screen records sent to the viewer: one per known monitor, with the id of the stream that
// carries it ("" when none does).
Json handleScreenInfo(const SessionContext &context);

}  // namespace zarvo
