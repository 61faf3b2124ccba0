#pragma once

#include "video_encoder_choice.h"

#include <gst/gst.h>

namespace zarvo::rtc {

// The H.264 profile Chromium decodes; caps after every H.264 encoder ask for it.
inline constexpr const char *kConstrainedBaselineCaps = "video/x-h264,profile=constrained-baseline";

// Makes the VA-API encoder (vah264enc or vaapih264enc), opens its device (READY) and asks whether it
// can make constrained baseline, which is what a session needs of it.
HardwareState tryHardwareEncoder(VideoEncoder encoder);

// The VA-API encoder tuned for interactive use: constant bitrate, no B-frames, a key frame at most
// every 600 frames (as x264), the fastest target usage, the smallest rate buffer it accepts.
GstElement *makeHardwareEncoder(VideoEncoder encoder);

bool isHardwareEncoder(GstElement *element);

// Both elements take a new bitrate (kbit/s) while encoding, from the next frame.
void setHardwareBitrate(GstElement *encoder, guint kilobits);

}  // namespace zarvo::rtc
