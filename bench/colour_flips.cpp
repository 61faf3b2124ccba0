#include "colour_flips.h"

#include "media_stage.h"
#include "wait.h"

#include <QRandomGenerator>

#include <array>
#include <chrono>

namespace zarvo::bench {

namespace {

// Far apart from each other in every channel pair, so that a change is never mistaken for another.
constexpr std::array<unsigned, 6> kPalette{0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0x000000, 0xff00ff};
// Colours nearer than this (sum over the channels) are the same colour after encoding.
constexpr int kSameColour = 90;
// Chromium paints at 60 frames a second, headless too.
constexpr double kDisplayFrameMs = 1000.0 / 60;
// A change not shown within this is counted as not seen.
constexpr double kLongestMs = 2000;

}  // namespace

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

FlipLatencies measureColourFlips(rtc::test::DesktopScene &scene, rtc::test::BrowserDriver &browser, int page, int count)
{
    browser.eval(page, QStringLiteral("zarvo.colourChanges = []; return zarvo.sampleColours(true);"));
    // Intervals that do not beat with the frame clock: 300 to 450 ms.
    QRandomGenerator random{quint32(count)};
    std::vector<std::pair<double, unsigned>> flips;
    for (int i = 0; i < count; ++i) {
        const unsigned colour = kPalette[std::size_t(i) % kPalette.size()];
        // Stamped before the request: nothing can show the colour earlier.
        flips.emplace_back(nowMs(), colour);
        scene.fill(0, colour);
        test::pumpEvents(std::chrono::milliseconds(300 + int(random.bounded(150u))));
    }
    test::pumpEvents(std::chrono::milliseconds(int(kLongestMs) / 2));
    const Json seen = browser.eval(page, QStringLiteral("zarvo.sampleColours(false); return zarvo.colourChanges;"));

    FlipLatencies result{int(flips.size()), {}, {}};
    for (const auto &[flippedAt, colour] : flips) {
        for (const Json &change : seen) {
            // The pages stamp a picture with the start of the display frame that paints it; it is on the
            // screen by that frame's end.
            const double shownAt = change.at("shownAt").get<double>() + kDisplayFrameMs;
            if (shownAt < flippedAt || shownAt > flippedAt + kLongestMs)
                continue;
            if (rtc::test::colourDistance(rtc::test::colourOf(toQString(change.at("colour"))), colour) < kSameColour) {
                result.latencies.push_back(shownAt - flippedAt);
                result.seen.push_back({flippedAt, shownAt, change.value("times", Json())});
                break;
            }
        }
    }
    return result;
}

}  // namespace zarvo::bench
