#include "screen_grab.h"

#include "core/log.h"
#include "x11/screen_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>

namespace zarvo {

namespace {

ScreenPicture encode(const XImage &image, int quality, double scale)
{
    if (!isBgrx(image))
        return {{}, QStringLiteral("unsupported screen pixel format (%1 bits per pixel)").arg(image.bits_per_pixel)};
    return encodeScreenPicture(
        {reinterpret_cast<const std::uint8_t *>(image.data), image.width, image.height, image.bytes_per_line}, quality,
        scale);
}

bool sameAddress(const SessionDisplayAddress &a, const SessionDisplayAddress &b)
{
    const auto cookieData = [](const SessionDisplayAddress &address) {
        return address.cookie ? address.cookie->name + ':' + address.cookie->data : QByteArray();
    };
    return a.name == b.name && a.cookie.has_value() == b.cookie.has_value() && cookieData(a) == cookieData(b);
}

}  // namespace

struct ScreenGrabber::Connection {
    SessionDisplayAddress address;
    DisplayHandle display;
    std::unique_ptr<ScreenImage> image;  // of the screen's size when last grabbed; goes before the display
    int width = 0;
    int height = 0;
};

ScreenGrabber::ScreenGrabber() = default;

ScreenGrabber::~ScreenGrabber() = default;

ScreenPicture ScreenGrabber::grabAsWebp(const SessionDisplayAddress &address, int quality, double scale)
{
    ScreenPicture picture = grabOnce(address, quality, scale);
    // A connection whose server went away is closed on the thread that found it so: Xlib keeps the
    // connection locked to that thread, and a close from another would wait for ever.
    if (m_connection && displayLost(m_connection->display.get()))
        m_connection.reset();
    return picture;
}

ScreenPicture ScreenGrabber::grabOnce(const SessionDisplayAddress &address, int quality, double scale)
{
    if (m_connection && !sameAddress(m_connection->address, address))
        m_connection.reset();
    if (!m_connection) {
        DisplayHandle display = openDisplay(address.name, address.cookie);
        if (!display)
            return {{}, QStringLiteral("cannot open the X display ") + QString::fromLocal8Bit(address.name)};
        m_connection = std::make_unique<Connection>(Connection{address, std::move(display), nullptr, 0, 0});
    }
    Connection &connection = *m_connection;
    Display *display = connection.display.get();
    // The root window's size now: RandR may have changed it since the connection was made.
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth))
        return {{}, QStringLiteral("the X server gave no size of the screen")};
    if (!connection.image || connection.width != int(width) || connection.height != int(height)) {
        connection.image.reset();
        OpenedScreenImage opened = openScreenImage(display, int(width), int(height));
        zarvoPrint(QStringLiteral("screen wall grab path"),
                   QStringLiteral("%1x%2: ").arg(width).arg(height) + opened.description());
        connection.image = std::move(opened.image);
        connection.width = int(width);
        connection.height = int(height);
    }
    XImage *image = connection.image ? connection.image->grab(0, 0) : nullptr;
    if (!image)
        return {{}, QStringLiteral("the X server gave no picture of the screen")};
    return encode(*image, quality, scale);
}

}  // namespace zarvo
