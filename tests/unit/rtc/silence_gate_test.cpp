#include "rtc/silence_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo::rtc {
namespace {

// 10 ms of 48 kHz stereo S16, silent or with one sample off zero at `offset`.
std::vector<guint8> samples(bool silent, std::size_t offset = 0)
{
    std::vector<guint8> bytes(1920, 0);
    if (!silent)
        bytes.at(offset) = 1;
    return bytes;
}

// Feeds `count` buffers and answers how many passed.
std::size_t passed(SilenceGate &gate, const std::vector<guint8> &bytes, std::size_t count, bool sending = true)
{
    std::size_t passes = 0;
    for (std::size_t i = 0; i < count; ++i)
        passes += gate.passes(bytes.data(), bytes.size(), sending) ? 1 : 0;
    return passes;
}

TEST(SilenceGateTest, SilenceIsSentForTheHangoverThenNotUntilSoundComesBack)
{
    SilenceGate gate;
    EXPECT_EQ(passed(gate, samples(false), 5), 5u);
    EXPECT_EQ(passed(gate, samples(true), SilenceGate::kHangover + 30), SilenceGate::kHangover);
    // Any sample off zero is sound, the last byte included, and it goes at once.
    EXPECT_EQ(passed(gate, samples(false, 1919), 1), 1u);
    EXPECT_EQ(passed(gate, samples(true), SilenceGate::kHangover), SilenceGate::kHangover)
        << "each return of sound starts a new hangover";
    EXPECT_EQ(passed(gate, samples(true), 3), 0u);
}

TEST(SilenceGateTest, NothingIsHeldBackBeforeTheFirstPacketHasGone)
{
    SilenceGate gate;
    EXPECT_EQ(passed(gate, samples(true), 200, false), 200u);
    EXPECT_EQ(passed(gate, samples(true), 1), 0u) << "sending, after a long silence";
    std::vector<guint8> empty;
    EXPECT_FALSE(gate.passes(empty.data(), 0, true)) << "an empty buffer is silence";
}

}  // namespace
}  // namespace zarvo::rtc
