#include "screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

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
        m_segment.shmaddr = static_cast<char *>(shmat(m_segment.shmid, nullptr, 0));
        // Marked for removal now: the segment goes when both sides have detached, even after a crash.
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        if (m_segment.shmaddr == reinterpret_cast<char *>(-1)) {
            m_segment.shmaddr = nullptr;
            return;
        }
        m_image->data = m_segment.shmaddr;
        m_segment.readOnly = False;
        XErrorTrap trap(display);
        m_attached = XShmAttach(display, &m_segment) && trap.firstError() == 0;
    }
    ~SharedImage()
    {
        if (m_attached) {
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

}  // namespace

ScreenPicture grabScreenAsWebp(const SessionDisplayAddress &address, int quality, double scale)
{
    const DisplayHandle display = openDisplay(address.name, address.cookie);
    if (!display)
        return {{}, QStringLiteral("cannot open the X display ") + QString::fromLocal8Bit(address.name)};
    const int screen = DefaultScreen(display.get());
    const int width = DisplayWidth(display.get(), screen);
    const int height = DisplayHeight(display.get(), screen);
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    std::unique_ptr<SharedImage> shared;
    if (XShmQueryVersion(display.get(), &major, &minor, &pixmaps))
        shared = std::make_unique<SharedImage>(display.get(), width, height);
    if (XImage *image = shared ? shared->grab() : nullptr)
        return encode(*image, quality, scale);
    // Without shared memory: the same picture through the socket, slower.
    XErrorTrap trap(display.get());
    const ImageHandle image(XGetImage(display.get(), DefaultRootWindow(display.get()), 0, 0, unsigned(width),
                                      unsigned(height), AllPlanes, ZPixmap));
    if (!image || trap.firstError() != 0)
        return {{}, QStringLiteral("the X server gave no picture of the screen")};
    return encode(*image, quality, scale);
}

}  // namespace zarvo
