#pragma once

#include <memory>

struct _XDisplay;
struct _XImage;

namespace zarvo {

struct ImageDeleter {
    void operator()(_XImage *image) const;
};
using ImageHandle = std::unique_ptr<_XImage, ImageDeleter>;

// A shared-memory image (MIT-SHM) of a rectangle of the root window: the server writes the pixels
// straight into it. The server pays a page fault for every page of a fresh image (tens of milliseconds
// for a full screen) and nothing for one it has filled before, so keep it from one grab to the next.
class SharedImage {
public:
    SharedImage(_XDisplay *display, int width, int height);
    ~SharedImage();
    SharedImage(const SharedImage &) = delete;
    SharedImage &operator=(const SharedImage &) = delete;

    // False when shared memory does not work here (another host, another user).
    bool usable() const;
    // Rows [top, top + rows) of the image from the root window's rectangle at (x, y); the image, or null
    // on failure. The other rows keep what they held.
    _XImage *grabRows(int x, int y, int top, int rows);
    _XImage *grab(int x, int y);
    // The image's pixels and the bytes of a row.
    const char *pixels() const;
    int bytesPerLine() const;

private:
    struct Segment;
    _XDisplay *m_display;
    ImageHandle m_image;
    std::unique_ptr<Segment> m_segment;
};

// Pixels as 32-bit words with blue in the lowest byte (the usual 24- and 32-bit TrueColor layouts).
bool isBgrx(const _XImage &image);

}  // namespace zarvo
