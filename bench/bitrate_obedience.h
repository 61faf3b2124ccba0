#pragma once

#include "agent_stage.h"
#include "bench_desktop.h"

namespace zarvo::bench {

// Bitrate obedience under full motion: the viewer sets maxBitrate (Mbit/s) through its stream
// control, and the received rate (getStats bytesReceived) is followed for a few seconds: how soon it
// stays within 1.1 times the maximum, and how steady it is after 2 s.
Json measureBitrateObedience(AgentStage &stage, DesktopMotion &motion, int page);

}  // namespace zarvo::bench
