#include "rtc/frame_stamps.h"

#include <gtest/gtest.h>

#include <optional>

namespace zarvo::rtc {
namespace {

constexpr GstClockTime kNone = GST_CLOCK_TIME_NONE;
constexpr GstClockTime kSecond = GST_SECOND;

TEST(FrameStampsTest, FramesAreStampedWithTheRunningTimeAndNeverGoBack)
{
    struct Case {
        const char *what;
        std::optional<GstClockTime> clockNow;
        GstClockTime baseTime;
        GstClockTime last;
        GstClockTime expected;
    };
    const Case cases[] = {
        {"no clock yet: the start", std::nullopt, 0, kNone, 0},
        {"a clock but no base time yet: still the start", 50'000 * kSecond, 0, kNone, 0},
        {"playing: clock minus base", 50'002 * kSecond, 50'000 * kSecond, kNone, 2 * kSecond},
        {"playing after early frames", 50'002 * kSecond, 50'000 * kSecond, 2 * GST_MSECOND, 2 * kSecond},
        {"a second early frame goes after the first", std::nullopt, 0, 0, GST_MSECOND},
        {"a clock behind the base time", 49'999 * kSecond, 50'000 * kSecond, kNone, 0},
        {"the same time twice", 50'002 * kSecond, 50'000 * kSecond, 2 * kSecond, 2 * kSecond + GST_MSECOND},
    };
    for (const Case &stampCase : cases)
        EXPECT_EQ(FrameStamps::stamp(stampCase.clockNow, stampCase.baseTime, stampCase.last), stampCase.expected)
            << stampCase.what;
}

// On the way to PLAYING a bin hands its clock to the children before their base time: a frame pushed in
// that moment must not carry the clock's absolute time.
TEST(FrameStampsTest, AnElementWithAClockButNoBaseTimeGivesTheStart)
{
    gst_init(nullptr, nullptr);
    GstElement *element = gst_element_factory_make("identity", nullptr);
    ASSERT_NE(element, nullptr);
    gst_object_ref_sink(element);
    GstClock *clock = gst_system_clock_obtain();
    ASSERT_TRUE(gst_element_set_clock(element, clock));
    ASSERT_GT(gst_clock_get_time(clock), 0u);
    FrameStamps stamps;
    EXPECT_EQ(stamps.next(element), 0u);
    EXPECT_EQ(stamps.next(element), GST_MSECOND);
    gst_element_set_base_time(element, gst_clock_get_time(clock) - kSecond);
    EXPECT_GE(stamps.next(element), kSecond);
    gst_object_unref(clock);
    gst_object_unref(element);
}

}  // namespace
}  // namespace zarvo::rtc
