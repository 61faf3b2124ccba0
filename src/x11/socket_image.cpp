#include "socket_image.h"

#include "x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zarvo {

std::unique_ptr<SocketImage> SocketImage::open(Display *display, int width, int height)
{
    std::unique_ptr<SocketImage> image(new SocketImage(display));
    const int screen = DefaultScreen(display);
    image->m_image.reset(XCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                      ZPixmap, 0, nullptr, unsigned(width), unsigned(height), 32, 0));
    if (!image->m_image)
        return nullptr;
    // XDestroyImage frees it.
    image->m_image->data =
        static_cast<char *>(std::calloc(std::size_t(image->m_image->bytes_per_line), std::size_t(height)));
    if (!image->m_image->data)
        return nullptr;
    return image;
}

XImage *SocketImage::grabRows(int x, int y, int top, int rows)
{
    if (!validRows(top, rows))
        return nullptr;
    XErrorTrap trap(m_display);
    const ImageHandle band(XGetImage(m_display, DefaultRootWindow(m_display), x, y + top, unsigned(m_image->width),
                                     unsigned(rows), AllPlanes, ZPixmap));
    if (!band || trap.firstError() != 0 || band->bits_per_pixel != m_image->bits_per_pixel)
        return nullptr;
    // Row by row: the server's rows may be padded otherwise than ours.
    const std::size_t rowBytes = std::size_t(std::min(band->bytes_per_line, m_image->bytes_per_line));
    for (int row = 0; row < rows; ++row)
        std::memcpy(m_image->data + std::ptrdiff_t(top + row) * m_image->bytes_per_line,
                    band->data + std::ptrdiff_t(row) * band->bytes_per_line, rowBytes);
    return m_image.get();
}

}  // namespace zarvo
