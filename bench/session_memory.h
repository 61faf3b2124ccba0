#pragma once

#include "agent_stage.h"

#include <optional>

namespace zarvo::bench {

// The service process's resident memory idle, during sessions and after 100 of them, one after the
// other (open, picture shown, leave). Nothing when a session shows no picture.
std::optional<Json> measureSessionMemory(AgentStage &stage);

}  // namespace zarvo::bench
