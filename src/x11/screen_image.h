#pragma once

#include <QString>

#include <memory>

struct _XDisplay;
struct _XImage;

namespace zarvo {

struct ImageDeleter {
    void operator()(_XImage *image) const;
};
using ImageHandle = std::unique_ptr<_XImage, ImageDeleter>;

// How the pixels of the root window reach this process, fastest first.
enum class ImagePath {
    SharedFd,       // MIT-SHM 1.2: memory of this process handed to the server as a file descriptor
    SharedSegment,  // MIT-SHM: a System V segment, owned by the server's user when that is not us
    Socket,         // GetImage: the pixels through the X connection itself
};

// An image of a rectangle of the root window that is kept from one grab to the next, so that a grab
// of a few rows leaves the others as they were.
class ScreenImage {
public:
    virtual ~ScreenImage() = default;
    ScreenImage(const ScreenImage &) = delete;
    ScreenImage &operator=(const ScreenImage &) = delete;

    // Rows [top, top + rows) of the image from the root window's rectangle at (x, y); the image, or null
    // on failure. The other rows keep what they held.
    virtual _XImage *grabRows(int x, int y, int top, int rows) = 0;
    _XImage *grab(int x, int y);

    const char *pixels() const;
    int bytesPerLine() const;

protected:
    explicit ScreenImage(_XDisplay *display) : m_display(display) {}
    // Rows within the image, at least one.
    bool validRows(int top, int rows) const;

    _XDisplay *m_display;
    ImageHandle m_image;
};

struct OpenedScreenImage {
    std::unique_ptr<ScreenImage> image;
    ImagePath path = ImagePath::Socket;
    QString reason;  // why this path, for the trace

    // The path and why, for the trace: "GetImage (the X server has no MIT-SHM)".
    QString description() const;
};

// The fastest path to the pixels of a width x height rectangle that works with this server. The
// environment variable ZARVODESK_X_IMAGE_PATH ("segment" or "socket") caps the choice, for tests of
// the slower paths on a server that offers the fast one.
OpenedScreenImage openScreenImage(_XDisplay *display, int width, int height);

// "shared memory (file descriptor)" and the like, for traces.
QString describeImagePath(ImagePath path);

// Pixels as 32-bit words with blue in the lowest byte (the usual 24- and 32-bit TrueColor layouts).
bool isBgrx(const _XImage &image);

}  // namespace zarvo
