#pragma once

#include "core/json.h"

#include <QString>

namespace zarvo {

struct SessionContext;

// Sends a message to the newest session (the one stored under `sender`) with a fresh request id;
// nothing when there is no such session.
void replyToNewestSession(SessionContext &context, const QString &msgType, const Json &data);

}  // namespace zarvo
