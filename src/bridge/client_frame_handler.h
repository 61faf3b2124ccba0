#pragma once

#include <QString>

namespace zarvo {

// The UI process's handler of one frame from the service process: logs it and turns it into store
// assignments or, for mouse wheel scrolling, a native call. Never throws: a failure is logged.
void handleBridgeClientFrame(const QString &frame);

}  // namespace zarvo
