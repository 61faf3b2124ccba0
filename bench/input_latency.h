#pragma once

#include "agent_stage.h"

#include <optional>

namespace zarvo::bench {

// Input latency: the viewer page sends `mouseMove` at 500 per second, each to a new point, noting
// when it sent each; an X client on the agent's display notes when each motion arrives. Answers the
// figures, or nothing when the page could not send.
std::optional<Json> measureInputLatency(AgentStage &stage, int page, int width, int height);

}  // namespace zarvo::bench
