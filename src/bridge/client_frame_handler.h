#pragma once

#include <QString>

#include <functional>

namespace zarvo {

// Whether this process injects the mouse wheel the service forwards (only the hidden UI, in the user's
// session, does). It may throw; the frame then fails like any other bad frame.
using InjectsScroll = std::function<bool()>;

// The UI process's handler of one frame from the service process: logs it and turns it into store
// assignments or, for mouse wheel scrolling, a native call. Never throws: a failure is logged.
void handleBridgeClientFrame(const QString &frame, const InjectsScroll &injectsScroll);

}  // namespace zarvo
