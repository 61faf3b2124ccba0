#include "screen_image.h"

#include "shared_image.h"
#include "socket_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/socket.h>

namespace zarvo {

namespace {

// The user running the server at the other end of a local connection; none for a TCP one, which
// cannot carry a file descriptor either.
std::optional<uid_t> localServerUser(Display *display)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(ConnectionNumber(display), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return std::nullopt;
    return peer.uid;
}

// The best path the environment allows (tests of the slower paths set it).
ImagePath allowedPath()
{
    const QByteArray cap = qgetenv("ZARVODESK_X_IMAGE_PATH");
    if (cap == "socket")
        return ImagePath::Socket;
    if (cap == "segment")
        return ImagePath::SharedSegment;
    return ImagePath::SharedFd;
}

}  // namespace

void ImageDeleter::operator()(_XImage *image) const
{
    XDestroyImage(image);
}

XImage *ScreenImage::grab(int x, int y)
{
    return grabRows(x, y, 0, m_image->height);
}

const char *ScreenImage::pixels() const
{
    return m_image->data;
}

int ScreenImage::bytesPerLine() const
{
    return m_image->bytes_per_line;
}

bool ScreenImage::validRows(int top, int rows) const
{
    return top >= 0 && rows >= 1 && top + rows <= m_image->height;
}

OpenedScreenImage openScreenImage(Display *display, int width, int height)
{
    const ImagePath allowed = allowedPath();
    QStringList refusals;
    if (allowed == ImagePath::Socket)
        refusals << QStringLiteral("shared memory is turned off (ZARVODESK_X_IMAGE_PATH)");
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    const bool sharedMemory = allowed != ImagePath::Socket && XShmQueryVersion(display, &major, &minor, &pixmaps);
    if (allowed != ImagePath::Socket && !sharedMemory)
        refusals << QStringLiteral("the X server has no MIT-SHM");
    const std::optional<uid_t> serverUser = localServerUser(display);
    if (sharedMemory) {
        const QString version = QStringLiteral("MIT-SHM %1.%2").arg(major).arg(minor);
        QString why;
        if (allowed != ImagePath::SharedFd)
            refusals << QStringLiteral("file descriptors are turned off (ZARVODESK_X_IMAGE_PATH)");
        else if (major == 1 && minor < 2)
            refusals << version + QStringLiteral(" takes no file descriptor");
        else if (!serverUser)
            refusals << QStringLiteral("the X connection cannot carry a file descriptor");
        else if (auto image =
                     SharedImage::open(display, width, height, SharedImage::Memory::FileDescriptor, serverUser, why))
            return {std::move(image), ImagePath::SharedFd, version + QStringLiteral(" with a file descriptor")};
        else
            refusals << why;
        if (auto image = SharedImage::open(display, width, height, SharedImage::Memory::Segment, serverUser, why)) {
            const QString owner = serverUser ? QStringLiteral(", owned by uid %1").arg(*serverUser) : QString();
            return {std::move(image), ImagePath::SharedSegment,
                    refusals.join(QStringLiteral("; ")) + QStringLiteral("; a segment") + owner};
        }
        refusals << why;
    }
    auto image = SocketImage::open(display, width, height);
    if (!image)
        return {nullptr, ImagePath::Socket, QStringLiteral("no image of %1x%2").arg(width).arg(height)};
    return {std::move(image), ImagePath::Socket, refusals.join(QStringLiteral("; "))};
}

QString describeImagePath(ImagePath path)
{
    switch (path) {
    case ImagePath::SharedFd: return QStringLiteral("shared memory by file descriptor");
    case ImagePath::SharedSegment: return QStringLiteral("shared memory segment");
    case ImagePath::Socket: break;
    }
    return QStringLiteral("GetImage");
}

QString OpenedScreenImage::description() const
{
    return describeImagePath(path) + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + ')');
}

bool isBgrx(const XImage &image)
{
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000 &&
           image.green_mask == 0xff00 && image.blue_mask == 0xff;
}

}  // namespace zarvo
