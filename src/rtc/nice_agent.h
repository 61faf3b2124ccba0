#pragma once

#include "gst_ref.h"

#include <chrono>

// GIO (under libnice) names a struct member `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <nice/agent.h>
#pragma pop_macro("signals")

namespace zarvo::rtc {

// The libnice agent behind a webrtcbin; empty when webrtcbin has none.
GObjectRef<NiceAgent> niceAgentOf(GstElement *webrtcbin);

// Releases the relay allocations the agent holds on its TURN servers and waits for the servers' answers,
// at most `limit`. webrtcbin 1.22 drops its agent without this: each session left its allocation on the
// TURN server until it expired, and libnice's refresh state behind in this process. Any thread but the
// agent's own; the agent is of no use for relaying afterwards.
void releaseRelayAllocations(NiceAgent *agent, std::chrono::milliseconds limit);

}  // namespace zarvo::rtc
