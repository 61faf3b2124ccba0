#pragma once

#include "frame_repeats.h"
#include "gst_elements.h"
#include "i420_picture.h"
#include "x11/screen_feed.h"

#include <QString>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zarvo::rtc {

// The thread that turns one screen feed into I420 frames. A frame when the screen changed, at most at
// the highest wanted rate; the last frame again at once when a receiver needs a key frame, a few times
// after a change or a burst of changes (kSettleRepeats), and every few seconds of calm, when every row
// is compared with the screen so that a change the server reported no damage for is sent then. While
// not running it keeps no picture and asks nothing of the X server.
class ScreenCapture {
public:
    // On the capture's thread; `frame` and `caps` are borrowed for the call.
    using Deliver = std::function<void(GstBuffer *frame, GstCaps *caps)>;
    // On the capture's thread, once; the capture then waits to be destroyed.
    using Failed = std::function<void(const QString &reason)>;

    ScreenCapture(std::unique_ptr<ScreenFeed> feed, Deliver deliver, Failed failed);
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture &) = delete;
    ScreenCapture &operator=(const ScreenCapture &) = delete;

    // From any thread.
    void setRunning(bool running);
    void setFramerates(int highest, int lowest);
    void repeatLastFrame();

    static constexpr auto kCalmRepeat = rtc::kCalmRepeat;
    // A change that comes within the second settling repeat's delay of the one before is a burst going
    // on (typing): its first repeat is left out, since the next change's frame sharpens as it would.
    static constexpr auto kSettleRepeats = rtc::kSettleRepeats;

private:
    void run();
    void loop();
    void produce(ScreenFeed::Rows rows);
    void wakeLocked();

    std::unique_ptr<ScreenFeed> m_feed;  // used by the capture thread, which also closes it
    I420Picture m_picture;               // the capture thread's
    const bool m_timingLogged;
    guint64 m_sequence = 0;      // the capture thread's
    double m_changeNoticed = 0;  // the capture thread's: when the pending change was seen
    Deliver m_deliver;
    Failed m_failed;
    LiveCount m_live{"screen capture"};

    std::mutex m_mutex;  // guards what follows
    std::condition_variable m_changed;
    bool m_running = false;
    bool m_stopping = false;
    bool m_repeatWanted = false;
    int m_highestRate = 30;
    int m_lowestRate = 30;

    std::thread m_thread;  // last: starts when everything else is ready
};

}  // namespace zarvo::rtc
