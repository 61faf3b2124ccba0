#pragma once

#include <gst/rtp/gstrtphdrext.h>

namespace zarvo::rtc {

// The playout-delay RTP header extension with a delay of zero, on every video packet: a browser then
// shows each screen frame as soon as it is decoded instead of smoothing its playout as for a film.
// A new extension for one payloader; the caller owns the reference.
GstRTPHeaderExtension *makePlayoutDelayExtension(guint id);

constexpr const char *kPlayoutDelayUri = "http://www.webrtc.org/experiments/rtp-hdrext/playout-delay";

}  // namespace zarvo::rtc
