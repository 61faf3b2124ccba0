#pragma once

#include "screen_image.h"

#include <optional>
#include <sys/types.h>

namespace zarvo {

// A shared-memory image (MIT-SHM): the server writes the pixels straight into it. The server pays a page
// fault for every page of a fresh image (tens of milliseconds for a full screen) and nothing for one it
// has filled before, so it is kept from one grab to the next.
class SharedImage final : public ScreenImage {
public:
    enum class Memory {
        FileDescriptor,  // a memfd passed over the connection: usable by the server whoever runs it
        Segment,         // System V: handed to `owner` (the server's user), mode 0600
    };

    // Null, with `why` set, when the server cannot use such memory.
    static std::unique_ptr<SharedImage> open(_XDisplay *display, int width, int height, Memory memory,
                                             std::optional<uid_t> owner, QString &why);
    ~SharedImage() override;

    _XImage *grabRows(int x, int y, int top, int rows) override;

private:
    explicit SharedImage(_XDisplay *display);
    bool passFileDescriptor(QString &why);
    bool attachSegment(std::optional<uid_t> owner, QString &why);

    struct Segment;
    std::unique_ptr<Segment> m_segment;
};

}  // namespace zarvo
