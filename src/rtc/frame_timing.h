#pragma once

#include <gst/gst.h>

#include <QString>

namespace zarvo::rtc {

// Stage times of each video frame, logged as "frame timing" lines when the deployment asks for them
// (frameTiming): "capture t=… seq=… changed=… grabbed=… rows=…" from the capture once the frame is
// converted (changed: when the change was seen), then per session "encoding" (with the seq), "encoded"
// and "sent" (the frame's last packet handed to webrtcbin), each with the frame's time stamp. Times are
// wall-clock milliseconds, so they line up with a viewer's own clock.
bool frameTimingLogged();
double wallClockMs();
void logFrameStage(const QString &stage, const QString &fields);

// Logs a session's "encoding", "encoded" and "sent" stages of each frame of `track`.
void watchEncoderStages(GstElement *encoder, GstPad *toWebrtcbin, const QString &track);

}  // namespace zarvo::rtc
