#pragma once

#include "stream_commands.h"

namespace zarvo {

struct SessionContext;

// The desktop messages by their `msgType`: the screen list, the privacy screen, the virtual
// displays and the delay test. Replies go to the newest session.
std::map<std::string, CommandHandler> displayCommandHandlers(SessionContext &context);

}  // namespace zarvo
