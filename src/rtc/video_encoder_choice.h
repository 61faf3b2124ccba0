#pragma once

#include <QString>

namespace zarvo::rtc {

// The encoders a video track can use.
enum class VideoEncoder { VaH264, VaapiH264, X264, Vp8 };

// What trying a hardware encoder found.
enum class HardwareState {
    Missing,   // no such element: plugin not installed, or (the va plugin) no working render node
    Unusable,  // the element exists but cannot open its device or make constrained baseline
    Usable,
};

struct EncoderAvailability {
    HardwareState vaH264 = HardwareState::Missing;
    HardwareState vaapiH264 = HardwareState::Missing;
    bool x264 = false;
};

struct EncoderChoice {
    VideoEncoder encoder;
    QString reason;
};

// The deployment's "videoEncoder": "auto" (also empty, or a value it does not know) takes a usable
// VA-API H.264 encoder, else x264; "x264" forces the software H.264 encoder; "vp8" forces VP8. H.264
// falls back to VP8 when x264 is not installed. Case and surrounding spaces do not matter.
EncoderChoice chooseVideoEncoder(const QString &setting, const EncoderAvailability &available);

// The choice for this deployment on this machine (its hardware encoders are tried once per process).
// Logs a "video encoder" line the first time a choice is made.
EncoderChoice configuredVideoEncoder();

// The GStreamer element of each encoder.
const char *encoderFactory(VideoEncoder encoder);

}  // namespace zarvo::rtc
