#pragma once

#include "screen_picture.h"
#include "session_display.h"

namespace zarvo {

// A picture of the whole root window of the display, scaled by `scale` (0 < scale <= 1) and encoded as
// WebP at `quality` (0..100). Opens its own connection (MIT-SHM when the server shares memory with this
// process) and blocks: run it on a worker thread.
ScreenPicture grabScreenAsWebp(const SessionDisplayAddress &address, int quality, double scale);

}  // namespace zarvo
