#pragma once

#include "screen_picture.h"
#include "session_display.h"

#include <memory>

namespace zarvo {

// Pictures of the whole root window of the served display, scaled by `scale` (0 < scale <= 1) and
// encoded as WebP at `quality` (0..100). Keeps its own connection and MIT-SHM image from one picture to
// the next: the X server pays a page fault for every page of a fresh image (tens of milliseconds for a
// full screen), and nothing for one it has filled before. A new address, a lost server or a resized
// screen start afresh; without shared memory the pixels come through the socket.
//
// Threading: blocks; use it on a worker thread, one picture at a time, from any thread.
class ScreenGrabber {
public:
    ScreenGrabber();
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber &) = delete;
    ScreenGrabber &operator=(const ScreenGrabber &) = delete;

    ScreenPicture grabAsWebp(const SessionDisplayAddress &address, int quality, double scale);

private:
    ScreenPicture grabOnce(const SessionDisplayAddress &address, int quality, double scale);

    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace zarvo
