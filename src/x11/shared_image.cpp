#include "x11_display.h"

#include "shared_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace zarvo {

void ImageDeleter::operator()(_XImage *image) const
{
    XDestroyImage(image);
}

struct SharedImage::Segment {
    XShmSegmentInfo info{};
    bool attached = false;
};

SharedImage::SharedImage(Display *display, int width, int height)
    : m_display(display), m_segment(std::make_unique<Segment>())
{
    XShmSegmentInfo &segment = m_segment->info;
    const int screen = DefaultScreen(display);
    m_image.reset(XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                  ZPixmap, nullptr, &segment, unsigned(width), unsigned(height)));
    if (!m_image)
        return;
    segment.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (segment.shmid < 0)
        return;
    void *const attached = shmat(segment.shmid, nullptr, 0);
    // Marked for removal now: the segment goes when both sides have detached, even after a crash.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (reinterpret_cast<std::intptr_t>(attached) == -1)  // shmat's (void *) -1
        return;
    segment.shmaddr = static_cast<char *>(attached);
    m_image->data = segment.shmaddr;
    segment.readOnly = False;
    XErrorTrap trap(display);
    m_segment->attached = XShmAttach(display, &segment) && trap.firstError() == 0;
}

SharedImage::~SharedImage()
{
    // Nothing more is asked of a server that went away: Xlib would wait for it for ever.
    if (m_segment->attached && !displayLost(m_display)) {
        XShmDetach(m_display, &m_segment->info);
        XSync(m_display, False);
    }
    if (m_image)
        m_image->data = nullptr;  // not XDestroyImage's to free
    if (m_segment->info.shmaddr)
        shmdt(m_segment->info.shmaddr);
}

bool SharedImage::usable() const
{
    return m_segment->attached;
}

const char *SharedImage::pixels() const
{
    return m_image ? m_image->data : nullptr;
}

int SharedImage::bytesPerLine() const
{
    return m_image ? m_image->bytes_per_line : 0;
}

XImage *SharedImage::grab(int x, int y)
{
    return m_image ? grabRows(x, y, 0, m_image->height) : nullptr;
}

XImage *SharedImage::grabRows(int x, int y, int top, int rows)
{
    if (!m_segment->attached || top < 0 || rows < 1 || top + rows > m_image->height)
        return nullptr;
    // The request names the segment's offset and the image's size, so a band is an image that starts
    // at its first row and is as high as the band.
    XImage band = *m_image;
    band.data = m_segment->info.shmaddr + std::ptrdiff_t(top) * m_image->bytes_per_line;
    band.height = rows;
    XErrorTrap trap(m_display);
    const bool grabbed = XShmGetImage(m_display, DefaultRootWindow(m_display), &band, x, y + top, AllPlanes);
    return grabbed && trap.firstError() == 0 ? m_image.get() : nullptr;
}

bool isBgrx(const XImage &image)
{
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000 &&
           image.green_mask == 0xff00 && image.blue_mask == 0xff;
}

}  // namespace zarvo
