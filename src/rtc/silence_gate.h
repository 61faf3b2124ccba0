#pragma once

#include <gst/gst.h>

#include <cstddef>

namespace zarvo::rtc {

// Decides which sound buffers one audio branch encodes and sends: everything until its first packet
// has gone (the offer waits for it) and for a short hangover into silence (the encoder still holds
// the sound's tail), then nothing while the capture brings digital silence, which the receiver plays
// as silence anyway. Sound goes again at once.
class SilenceGate {
public:
    // Silent buffers still sent after sound, about 200 ms of 10 ms buffers.
    static constexpr std::size_t kHangover = 20;

    // For a buffer of S16 samples; `sending` says whether the branch has sent its first packet.
    bool passes(GstBuffer *buffer, bool sending);
    // The rule on the samples' bytes.
    bool passes(const guint8 *bytes, std::size_t size, bool sending);

private:
    std::size_t m_silentInARow = 0;
};

}  // namespace zarvo::rtc
