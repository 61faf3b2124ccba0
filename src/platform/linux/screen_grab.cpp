#include "screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace zarvo {

namespace {

struct ImageDeleter {
    void operator()(XImage *image) const { XDestroyImage(image); }
};
using ImageHandle = std::unique_ptr<XImage, ImageDeleter>;

// A shared-memory image of the root window (MIT-SHM): the server writes the pixels straight into it.
class SharedImage {
public:
    SharedImage(Display *display, int width, int height) : m_display(display)
    {
        const int screen = DefaultScreen(display);
        m_image.reset(XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                      ZPixmap, nullptr, &m_segment, unsigned(width), unsigned(height)));
        if (!m_image)
            return;
        m_segment.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (m_segment.shmid < 0)
            return;
        void *const attached = shmat(m_segment.shmid, nullptr, 0);
        // Marked for removal now: the segment goes when both sides have detached, even after a crash.
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        if (reinterpret_cast<std::intptr_t>(attached) == -1)  // shmat's (void *) -1
            return;
        m_segment.shmaddr = static_cast<char *>(attached);
        m_image->data = m_segment.shmaddr;
        m_segment.readOnly = False;
        XErrorTrap trap(display);
        m_attached = XShmAttach(display, &m_segment) && trap.firstError() == 0;
    }
    ~SharedImage()
    {
        // Nothing more is asked of a server that went away: Xlib would wait for it for ever.
        if (m_attached && !displayLost(m_display)) {
            XShmDetach(m_display, &m_segment);
            XSync(m_display, False);
        }
        if (m_image)
            m_image->data = nullptr;  // not XDestroyImage's to free
        if (m_segment.shmaddr)
            shmdt(m_segment.shmaddr);
    }
    SharedImage(const SharedImage &) = delete;
    SharedImage &operator=(const SharedImage &) = delete;

    // The root window's pixels; null when shared memory does not work here (another host, another user).
    XImage *grab()
    {
        if (!m_attached)
            return nullptr;
        XErrorTrap trap(m_display);
        const bool grabbed = XShmGetImage(m_display, DefaultRootWindow(m_display), m_image.get(), 0, 0, AllPlanes);
        return grabbed && trap.firstError() == 0 ? m_image.get() : nullptr;
    }

private:
    Display *m_display;
    ImageHandle m_image;
    XShmSegmentInfo m_segment{};
    bool m_attached = false;
};

// Pixels as 32-bit words with blue in the lowest byte (the usual 24- and 32-bit TrueColor layouts).
bool isBgrx(const XImage &image)
{
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000 &&
           image.green_mask == 0xff00 && image.blue_mask == 0xff;
}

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
    bool sharedMemory = false;
    std::unique_ptr<SharedImage> image;  // of the screen's size when last grabbed; goes before the display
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
        int major = 0;
        int minor = 0;
        Bool pixmaps = False;
        const bool sharedMemory = XShmQueryVersion(display.get(), &major, &minor, &pixmaps);
        m_connection =
            std::make_unique<Connection>(Connection{address, std::move(display), sharedMemory, nullptr, 0, 0});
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
    if (connection.sharedMemory &&
        (!connection.image || connection.width != int(width) || connection.height != int(height))) {
        connection.image.reset();
        connection.image = std::make_unique<SharedImage>(display, int(width), int(height));
        connection.width = int(width);
        connection.height = int(height);
    }
    if (XImage *image = connection.image ? connection.image->grab() : nullptr)
        return encode(*image, quality, scale);
    // Without shared memory (another host, another user): the same picture through the socket, slower.
    XErrorTrap trap(display);
    const ImageHandle image(XGetImage(display, DefaultRootWindow(display), 0, 0, width, height, AllPlanes, ZPixmap));
    if (!image || trap.firstError() != 0)
        return {{}, QStringLiteral("the X server gave no picture of the screen")};
    return encode(*image, quality, scale);
}

}  // namespace zarvo
