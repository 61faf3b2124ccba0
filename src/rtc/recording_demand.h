#pragma once

#include "core/clock.h"

#include <chrono>
#include <functional>

namespace zarvo::rtc {

// Decides when a sound capture records. Recording costs its threads' wake-ups every 10 ms even on
// silence, so it runs only while a session is attached and either something plays or a session still
// waits for its first packet (its offer waits for it). After both have ended it keeps recording for a
// hangover: the silence that follows the sound carries the sound's tail out of the encoder
// (SilenceGate), and a stream that stops and starts again at once does not stop the capture.
// Event loop only; timers on the Clock.
class RecordingDemand {
public:
    static constexpr std::chrono::milliseconds kHangover{500};

    // `record` is called with each change, true to record, false to pause.
    explicit RecordingDemand(std::function<void(bool record)> record);

    // A session attached: it waits for the first frames of its stream until firstFramesSent().
    void receiverAttached();
    // The last session detached: the recording stops at once.
    void receiversGone();
    // Every attached session has sent its first packet: its stream has started.
    void firstFramesSent();
    // Whether anything plays where the capture listens (until told, it does).
    void setPlaying(bool playing);

    bool recording() const { return m_recording; }

private:
    void update();
    void record(bool on);

    std::function<void(bool)> m_record;
    bool m_receivers = false;
    bool m_awaitingFirstFrames = false;
    bool m_playing = true;
    bool m_recording = false;
    bool m_pausing = false;
    Timer m_pause;
};

}  // namespace zarvo::rtc
