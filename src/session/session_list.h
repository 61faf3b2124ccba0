#pragma once

namespace zarvo {

struct SessionContext;

// Publishes the live sessions (viewer socket id -> its device code) to the store and to every UI
// process over the bridge, and asks the screens to redraw.
void handleShowRtcMap(SessionContext &context);

}  // namespace zarvo
