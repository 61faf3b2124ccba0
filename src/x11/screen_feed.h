#pragma once

#include <QByteArray>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace zarvo {

class ScreenFeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The pixels of one rectangle of an X screen as they change. DAMAGE says which rows changed, shared
// memory (or GetImage) brings just those rows, XFixes gives the pointer's image, which is drawn over the
// picture (a pointer that moves changes the rows it leaves and the rows it enters), XInput 2 tells when
// the pointer moves. Nothing is asked of the server while nothing changes.
//
// Threading: one thread at a time uses it, the one that destroys it last; wake() from any thread.
class ScreenFeed {
public:
    // A picture of the rectangle (32-bit pixels, blue in the lowest byte), valid until the next grab.
    struct Picture {
        const std::uint8_t *pixels = nullptr;
        int stride = 0;
        int changedTop = 0;     // rows [changedTop, changedBottom) differ from the previous picture
        int changedBottom = 0;  // changedTop == changedBottom: nothing changed
    };

    // Throws ScreenFeedError when the display cannot be opened or lacks what the feed needs.
    ScreenFeed(const QByteArray &displayName, const QRect &rect, bool showPointer);
    ~ScreenFeed();
    ScreenFeed(const ScreenFeed &) = delete;
    ScreenFeed &operator=(const ScreenFeed &) = delete;

    // Waits at most `timeout` for a change of the rectangle or for wake(). The pointer's motion wakes it
    // where the server tells of motion (XInput 2); elsewhere it looks where the pointer is every
    // `pointerCheck`. True when something changed since the last grab.
    bool waitForChange(std::chrono::microseconds timeout, std::chrono::microseconds pointerCheck);
    // Waits `timeout` or until wake(), taking no notice of changes.
    void sleep(std::chrono::microseconds timeout);
    // Interrupts a wait, from any thread.
    void wake();

    // Which rows a grab brings.
    enum class Rows {
        Damaged,   // those damage (and the pointer) said changed
        All,       // every row, counted as changed
        Compared,  // the damaged ones and any other that differs from the last picture: a change whose
                   // damage came late or never (a server or compositor that reports none) is found
    };
    // The rectangle as it is now. Throws ScreenFeedError when the server has gone or the rectangle is
    // no longer on the screen.
    Picture grab(Rows rows);

    QRect rect() const { return m_rect; }

private:
    struct X;
    std::unique_ptr<X> m_x;
    QRect m_rect;
};

}  // namespace zarvo
