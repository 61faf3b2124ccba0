#pragma once

#include "core/json.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <string>

namespace zarvo {

struct SessionContext;

using CommandHandler = std::function<QCoro::Task<>(const Json &data)>;

// The stream-tuning messages by their `msgType`: each stores what the viewer asked for in
// `rtcParams`, redraws the connect view and starts the tuning of the newest session without waiting.
std::map<std::string, CommandHandler> streamCommandHandlers(SessionContext &context);

}  // namespace zarvo
