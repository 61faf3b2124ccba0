#pragma once

#include "agent_stage.h"

#include <chrono>
#include <optional>

namespace zarvo::bench {

// Input latency: the viewer page sends `mouseMove` at 500 per second, each to a new point, noting
// when it sent each; an X client on the agent's display notes when each motion arrives. Answers the
// figures, or nothing when the page could not send.
std::optional<Json> measureInputLatency(AgentStage &stage, int page, int width, int height);

// The same pace kept up for `duration`: the figures of each minute (latency, what arrived, the
// service's resident memory at its end), so that a queue growing without bound shows as latency or
// memory that climbs.
std::optional<Json> measureInputLoad(AgentStage &stage, int page, int width, int height, std::chrono::seconds duration);

}  // namespace zarvo::bench
