#pragma once

#include "bench_desktop.h"
#include "core/json.h"

#include <QRect>

#include <chrono>
#include <functional>

namespace zarvo::bench {

// The loads under which the media benchmarks measure CPU, a window each: the screen still; typing (a
// line of a text field changing like keystrokes: desktop.motion(kTypingArea, kTypingInterval)); full
// motion (the whole screen, moving noise at 30 frames/s: desktop.motion()).
inline constexpr auto kCpuWindow = std::chrono::seconds(3);
inline constexpr QRect kTypingArea(100, 100, 200, 30);
inline constexpr auto kTypingInterval = std::chrono::milliseconds(150);

// The CPU of each group of processes in % of one core over a window of each load, the groups asked
// of `processes` as each window starts: {"still": {group: %}, "typing": {…}, "motion": {…}, "motionFps":
// the frames a second `framesShown` (frames a viewer has shown so far) went up by in motion, or null
// without it}. With `pauseSound` (the desktop's sound paused or played again) also "stillSilent": the
// screen still and nothing playing, after the agent's sound capture has had time to notice.
Json measureLoadCpu(const std::function<ProcessGroups()> &processes, DesktopMotion &typing, DesktopMotion &motion,
                    const std::function<double()> &framesShown = {},
                    const std::function<void(bool paused)> &pauseSound = {});

// The loads as the report describes them: the window's length and the typing's area and pace.
Json loadsDescription();

}  // namespace zarvo::bench
