#include "colour_flips.h"

#include "media_stage.h"
#include "wait.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

namespace zarvo::bench {

namespace {

// A change not shown within this is counted as not shown; the colours come back long after it.
constexpr double kLongestMs = 2000;
static_assert(rtc::test::kDistinctColours * 300 > kLongestMs);
// Not one of the changes' colours, nor near one.
constexpr unsigned kWarmUpColour = 0x404040;

bool isColour(const Json &shownChange, unsigned colour)
{
    return rtc::test::colourDistance(rtc::test::colourOf(toQString(shownChange.at("colour"))), colour) <
           rtc::test::kSameColour;
}

// A change the page must show before the timed ones: a sender that has just taken a viewer can miss
// what changes meanwhile (x11vnc does, within half a second of a client's connecting), which is not
// what the changes measure. Goes on after kLongestMs whether shown or not.
void warmUp(BenchDesktop &desktop, rtc::test::BrowserDriver &browser, int page)
{
    browser.eval(page, QStringLiteral("zarvo.colourChanges = []; return zarvo.sampleColours(true);"));
    desktop.fill(kWarmUpColour);
    test::waitUntil(
        [&] {
            const Json shown = browser.eval(page, QStringLiteral("return zarvo.colourChanges;"));
            const bool warm = std::any_of(shown.begin(), shown.end(),
                                          [](const Json &change) { return isColour(change, kWarmUpColour); });
            if (!warm)
                test::pumpEvents(std::chrono::milliseconds(50));
            return warm;
        },
        std::chrono::milliseconds(int(kLongestMs)));
    browser.eval(page, QStringLiteral("zarvo.colourChanges = []; return true;"));
}

}  // namespace

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

FlipLatencies measureColourFlips(BenchDesktop &desktop, rtc::test::BrowserDriver &browser, int page, int count,
                                 int firstColour)
{
    warmUp(desktop, browser, page);
    // Intervals that do not beat with the frame clock: 300 to 450 ms.
    QRandomGenerator random{quint32(count + firstColour)};
    std::vector<std::pair<double, unsigned>> flips;
    for (int i = 0; i < count; ++i) {
        const unsigned colour = rtc::test::distinctColour(firstColour + i);
        // Stamped before the request: nothing can show the colour earlier.
        flips.emplace_back(nowMs(), colour);
        desktop.fill(colour);
        test::pumpEvents(std::chrono::milliseconds(300 + int(random.bounded(150u))));
    }
    // The last change has no follower to push it out: it gets its whole time too.
    test::pumpEvents(std::chrono::milliseconds(int(kLongestMs)));
    const Json shown = browser.eval(page, QStringLiteral("zarvo.sampleColours(false); return zarvo.colourChanges;"));

    FlipLatencies result{int(flips.size()), {}, {}, {}};
    for (const auto &flip : flips) {
        const double flippedAt = flip.first;
        const unsigned colour = flip.second;
        // The first frame in this colour shown after the change: a colour of its own, so no other
        // change's frame can stand in for it.
        const auto frame = std::find_if(shown.begin(), shown.end(), [&](const Json &change) {
            const double shownAt = change.at("shownAt").get<double>();
            return shownAt >= flippedAt && shownAt <= flippedAt + kLongestMs && isColour(change, colour);
        });
        if (frame == shown.end()) {
            result.missed.push_back(colour);
            continue;
        }
        const double shownAt = frame->at("shownAt").get<double>();
        result.latencies.push_back(shownAt - flippedAt);
        result.seen.push_back({flippedAt, shownAt, frame->value("times", Json()), desktop.drawnAt(colour, flippedAt)});
    }
    return result;
}

}  // namespace zarvo::bench
