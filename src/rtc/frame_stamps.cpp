#include "frame_stamps.h"

namespace zarvo::rtc {

GstClockTime FrameStamps::next(GstElement *element)
{
    std::optional<GstClockTime> clockNow;
    if (GstClock *clock = gst_element_get_clock(element)) {
        clockNow = gst_clock_get_time(clock);
        gst_object_unref(clock);
    }
    m_last = stamp(clockNow, gst_element_get_base_time(element), m_last);
    return m_last;
}

GstClockTime FrameStamps::stamp(std::optional<GstClockTime> clockNow, GstClockTime baseTime, GstClockTime last)
{
    // A frame that comes before the pipeline plays (the capture sends a new session its first frame at
    // once) is its start, 0. That includes the moment on the way to PLAYING when the element has its
    // clock but not yet its base time: the clock's absolute time would put the frame far ahead of every
    // later one, and the encoder would drop those as going back in time.
    GstClockTime now = 0;
    if (clockNow && baseTime != 0 && *clockNow > baseTime)
        now = *clockNow - baseTime;
    if (last != GST_CLOCK_TIME_NONE && now <= last)
        now = last + GST_MSECOND;
    return now;
}

}  // namespace zarvo::rtc
