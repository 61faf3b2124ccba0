#pragma once

#include "screen_image.h"

namespace zarvo {

// An image filled with GetImage: the pixels come through the X connection, for a server that shares
// no memory with this process (no MIT-SHM, another host, another IPC namespace). Slower by a copy
// through the socket, so only the rows asked for are fetched.
class SocketImage final : public ScreenImage {
public:
    // Null when no image of that size can be made.
    static std::unique_ptr<SocketImage> open(_XDisplay *display, int width, int height);

    _XImage *grabRows(int x, int y, int top, int rows) override;

private:
    using ScreenImage::ScreenImage;
};

}  // namespace zarvo
