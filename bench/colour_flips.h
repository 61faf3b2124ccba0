#pragma once

#include "bench_desktop.h"
#include "browser_driver.h"
#include "core/json.h"

#include <optional>
#include <vector>

namespace zarvo::bench {

// Glass-to-glass latency by colour changes: the desktop's area takes a new colour at recorded
// wall-clock times, and a receiving page notes when a shown frame first has it. Any page that has
// zarvo.sampleColours(on) and zarvo.colourChanges ([{colour: 'rrggbb', shownAt: ms since the epoch,
// never before the frame arrived, times: the frame's times (frame_colour.js)}]).
struct SeenFlip {
    double changedAt;  // ms since the epoch
    double shownAt;
    Json times;                     // the page's times of the frame that first showed the change
    std::optional<double> drawnAt;  // when the desktop's client drew it, where one draws (BenchDesktop::drawnAt)
};
struct FlipLatencies {
    int flips = 0;
    std::vector<double> latencies;  // ms, one for each change that was shown
    std::vector<SeenFlip> seen;
    std::vector<unsigned> missed;  // the colours of the changes never shown
};
// `count` changes, each in a colour of its own: distinctColour(firstColour), the next, and so on.
FlipLatencies measureColourFlips(BenchDesktop &desktop, rtc::test::BrowserDriver &browser, int page, int count,
                                 int firstColour);

// Milliseconds since the epoch, the clock the pages use too.
double nowMs();

}  // namespace zarvo::bench
