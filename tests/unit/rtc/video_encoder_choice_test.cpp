#include "rtc/video_encoder_choice.h"

#include <gtest/gtest.h>

namespace zarvo::rtc {
namespace {

using State = HardwareState;

TEST(VideoEncoderChoice, HardwareFirstUnlessTheSettingForcesSoftware)
{
    struct Case {
        const char *setting;
        EncoderAvailability available;
        VideoEncoder expected;
        const char *because;  // a part of the reason the log line gives
    };
    const Case cases[] = {
        {"auto", {State::Usable, State::Usable, true}, VideoEncoder::VaH264, "hardware"},
        {"", {State::Usable, State::Missing, true}, VideoEncoder::VaH264, "hardware"},
        {" Auto ", {State::Usable, State::Missing, true}, VideoEncoder::VaH264, "hardware"},
        // Hardware needs no x264.
        {"auto", {State::Usable, State::Missing, false}, VideoEncoder::VaH264, "hardware"},
        {"auto", {State::Missing, State::Usable, true}, VideoEncoder::VaapiH264, "no vah264enc"},
        {"auto", {State::Unusable, State::Usable, true}, VideoEncoder::VaapiH264, "vah264enc cannot open its device"},
        {"auto", {State::Unusable, State::Unusable, true}, VideoEncoder::X264, "vaapih264enc cannot open its device"},
        {"auto", {State::Missing, State::Missing, true}, VideoEncoder::X264, "no vaapih264enc"},
        {"auto", {State::Missing, State::Unusable, false}, VideoEncoder::Vp8, "x264enc is not installed"},
        // Stored settings from before the hardware encoders: "x264" is the software encoder, "vp8" VP8.
        {"x264", {State::Usable, State::Usable, true}, VideoEncoder::X264, "\"x264\""},
        {"X264", {State::Missing, State::Missing, true}, VideoEncoder::X264, "\"x264\""},
        {"x264", {State::Usable, State::Usable, false}, VideoEncoder::Vp8, "x264enc is not installed"},
        {"vp8", {State::Usable, State::Usable, true}, VideoEncoder::Vp8, "\"vp8\""},
        {"VP8", {State::Missing, State::Missing, false}, VideoEncoder::Vp8, "\"vp8\""},
        // A value it does not know is "auto", and says so.
        {"h265", {State::Usable, State::Missing, true}, VideoEncoder::VaH264, "\"h265\" is unknown"},
        {"nvenc", {State::Missing, State::Missing, true}, VideoEncoder::X264, "\"nvenc\" is unknown"},
    };
    for (const Case &c : cases) {
        const EncoderChoice choice = chooseVideoEncoder(QString::fromUtf8(c.setting), c.available);
        EXPECT_EQ(choice.encoder, c.expected) << '"' << c.setting << "\" " << choice.reason.toStdString();
        EXPECT_TRUE(choice.reason.contains(QString::fromUtf8(c.because)))
            << '"' << c.setting << "\" " << choice.reason.toStdString();
    }
}

TEST(VideoEncoderChoice, AnUnknownSettingIsQuotedShort)
{
    const EncoderChoice choice = chooseVideoEncoder(QString(500, QLatin1Char('x')), {});
    EXPECT_EQ(choice.encoder, VideoEncoder::Vp8);
    EXPECT_LT(choice.reason.size(), 300) << choice.reason.toStdString();
}

}  // namespace
}  // namespace zarvo::rtc
