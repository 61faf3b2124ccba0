#include "shared_image.h"

#include "x11_display.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/shm.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

namespace zarvo {

struct SharedImage::Segment {
    XShmSegmentInfo info{};
    std::size_t size = 0;
    bool mapped = false;  // mmap'ed memory of a memfd; otherwise a System V segment
    bool attached = false;
};

SharedImage::SharedImage(Display *display) : ScreenImage(display), m_segment(std::make_unique<Segment>()) {}

std::unique_ptr<SharedImage> SharedImage::open(Display *display, int width, int height, Memory memory,
                                               std::optional<uid_t> owner, QString &why)
{
    std::unique_ptr<SharedImage> image(new SharedImage(display));
    const int screen = DefaultScreen(display);
    image->m_image.reset(XShmCreateImage(display, DefaultVisual(display, screen),
                                         unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr,
                                         &image->m_segment->info, unsigned(width), unsigned(height)));
    if (!image->m_image) {
        why = QStringLiteral("no shared-memory image of %1x%2").arg(width).arg(height);
        return nullptr;
    }
    image->m_segment->size = std::size_t(image->m_image->bytes_per_line) * std::size_t(height);
    const bool attached =
        memory == Memory::FileDescriptor ? image->passFileDescriptor(why) : image->attachSegment(owner, why);
    if (!attached)
        return nullptr;
    image->m_image->data = image->m_segment->info.shmaddr;
    return image;
}

bool SharedImage::passFileDescriptor(QString &why)
{
    Segment &segment = *m_segment;
    const int fd = memfd_create("zarvodesk-screen", MFD_CLOEXEC);
    if (fd < 0) {
        why = QStringLiteral("no memory file: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    void *const memory = ftruncate(fd, off_t(segment.size)) == 0
                             ? mmap(nullptr, segment.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                             : MAP_FAILED;
    if (memory == MAP_FAILED) {
        why = QStringLiteral("cannot map %1 bytes: %2")
                  .arg(segment.size)
                  .arg(QString::fromLocal8Bit(std::strerror(errno)));
        close(fd);
        return false;
    }
    segment.info.shmaddr = static_cast<char *>(memory);
    segment.info.shmid = -1;
    segment.info.readOnly = False;
    segment.mapped = true;
    // Xlib's connection is an XCB one underneath; XCB sends the descriptor and closes our copy.
    xcb_connection_t *connection = XGetXCBConnection(m_display);
    const xcb_shm_seg_t id = xcb_generate_id(connection);
    segment.info.shmseg = id;
    xcb_generic_error_t *error = xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, id, fd, 0));
    if (error) {
        why = QStringLiteral("the X server refused the memory file (error %1)").arg(int(error->error_code));
        std::free(error);
        return false;
    }
    segment.attached = true;
    return true;
}

bool SharedImage::attachSegment(std::optional<uid_t> owner, QString &why)
{
    Segment &segment = *m_segment;
    XShmSegmentInfo &info = segment.info;
    info.shmid = shmget(IPC_PRIVATE, segment.size, IPC_CREAT | 0600);
    if (info.shmid < 0) {
        why = QStringLiteral("no shared-memory segment: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    void *const attached = shmat(info.shmid, nullptr, 0);
    // A server run by another user attaches with its own rights: the segment becomes its user's, still
    // closed to everyone else. This process keeps its attachment.
    bool handedOver = true;
    if (owner && *owner != geteuid()) {
        shmid_ds state{};
        handedOver = shmctl(info.shmid, IPC_STAT, &state) == 0;
        state.shm_perm.uid = *owner;
        handedOver = handedOver && shmctl(info.shmid, IPC_SET, &state) == 0;
        if (!handedOver)
            why = QStringLiteral("cannot give the segment to user %1: %2")
                      .arg(*owner)
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Marked for removal now: the segment goes when both sides have detached, even after a crash.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (reinterpret_cast<std::intptr_t>(attached) == -1) {  // shmat's (void *) -1
        why = QStringLiteral("cannot attach the segment: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    info.shmaddr = static_cast<char *>(attached);
    info.readOnly = False;
    if (!handedOver)
        return false;
    XErrorTrap trap(m_display);
    segment.attached = XShmAttach(m_display, &info) && trap.firstError() == 0;
    if (!segment.attached)
        why = QStringLiteral("the X server cannot attach the segment");
    return segment.attached;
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
    if (!m_segment->info.shmaddr)
        return;
    if (m_segment->mapped)
        munmap(m_segment->info.shmaddr, m_segment->size);
    else
        shmdt(m_segment->info.shmaddr);
}

XImage *SharedImage::grabRows(int x, int y, int top, int rows)
{
    if (!m_segment->attached || !validRows(top, rows))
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

}  // namespace zarvo
