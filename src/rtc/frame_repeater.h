#pragma once

#include "gst_elements.h"
#include "gst_ref.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zarvo::rtc {

// Hands on the frames of a source that sends one only when the picture changes (a compositor's
// screen-cast stream), on a thread of its own, and repeats the last one as the X11 capture does: at
// once when a receiver needs a key frame, a few times after each change (kSettleRepeats) and after
// every calm period (kCalmRepeat). The last frame is kept while not running, so a receiver that comes
// to a still screen gets its picture at once.
class FrameRepeater {
public:
    // On the repeater's thread; `frame` and `caps` are borrowed for the call.
    using Deliver = std::function<void(GstBuffer *frame, GstCaps *caps)>;

    explicit FrameRepeater(Deliver deliver);
    ~FrameRepeater();
    FrameRepeater(const FrameRepeater &) = delete;
    FrameRepeater &operator=(const FrameRepeater &) = delete;

    // A new frame of the source, from any thread; taken over (a reference each).
    void offer(GstBuffer *frame, GstCaps *caps);
    // From any thread.
    void setRunning(bool running);
    void repeatLastFrame();

private:
    void run();

    Deliver m_deliver;
    LiveCount m_live{"frame repeater"};

    std::mutex m_mutex;  // guards what follows
    std::condition_variable m_changed;
    GstBuffer *m_frame = nullptr;
    CapsPtr m_caps;
    bool m_fresh = false;  // m_frame not handed on yet
    bool m_running = false;
    bool m_stopping = false;
    bool m_repeatWanted = false;

    std::thread m_thread;  // last: starts when everything else is ready
};

}  // namespace zarvo::rtc
