#pragma once

#include <gst/gst.h>

#include <optional>

namespace zarvo::rtc {

// Stamps the frames pushed into one live branch with its pipeline's running time, strictly increasing.
class FrameStamps {
public:
    // The stamp for a frame pushed now into `element`'s pipeline.
    GstClockTime next(GstElement *element);

    // The rule itself: `clockNow` is the element's clock time (none without a clock), `baseTime` its
    // base time, `last` the previous stamp (GST_CLOCK_TIME_NONE for the first frame).
    static GstClockTime stamp(std::optional<GstClockTime> clockNow, GstClockTime baseTime, GstClockTime last);

private:
    GstClockTime m_last = GST_CLOCK_TIME_NONE;
};

}  // namespace zarvo::rtc
