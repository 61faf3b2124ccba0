#pragma once

#include "session_display.h"

#include <QByteArray>
#include <QString>

namespace zarvo {

struct ScreenGrab {
    QByteArray webp;  // empty on failure
    QString error;
};

// A picture of the whole root window of the display, scaled by `scale` (0 < scale <= 1) and encoded as
// WebP at `quality` (0..100). Opens its own connection and blocks: run it on a worker thread.
ScreenGrab grabScreenAsWebp(const SessionDisplayAddress &address, int quality, double scale);

}  // namespace zarvo
