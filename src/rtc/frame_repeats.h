#pragma once

#include <array>
#include <chrono>

namespace zarvo::rtc {

// When a screen capture sends its last frame again although nothing changed. A still screen gives no
// frames of its own (an X server reports no damage, a compositor sends nothing), yet a receiver that
// lost a packet or joined late needs a picture, and an encoder held to a low bitrate sharpens a change
// with each repeat.
inline constexpr std::chrono::seconds kCalmRepeat{2};
// After each change the frame goes again this long after it. The first also reaches a session slower
// than the capture, whose pacing may have dropped the change.
inline constexpr std::array<std::chrono::milliseconds, 3> kSettleRepeats{
    std::chrono::milliseconds(100), std::chrono::milliseconds(300), std::chrono::milliseconds(1000)};

}  // namespace zarvo::rtc
