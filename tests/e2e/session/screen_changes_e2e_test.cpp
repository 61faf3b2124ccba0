// Every change on the screen reaches the viewer: bursts of changes paced as a person's screen changes,
// each in a colour of its own, so a change can be matched only to itself.
#include "agent_session_fixture.h"
#include "wait.h"

#include <QRandomGenerator>

#include <chrono>
#include <vector>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

using rtc::test::distinctColour;

constexpr int kChanges = 40;
constexpr int kBackground = 63;  // a colour no change takes

struct Change {
    double paintedAt;  // ms since the epoch, taken before the request
    unsigned colour;
};

// When a frame was handed to the display. Not the frame callback's own time: that is the start of the
// display frame, which can be before the frame was even received.
double handedToDisplayAt(const Json &frame)
{
    const Json &presented = frame.at("times").at("presentedAt");
    return presented.is_number() ? presented.get<double>() : frame.at("times").at("receivedAt").get<double>();
}

// The viewer watches the right monitor; its pages sample each shown frame at 3/8 of its width and
// height, which is where the small changes go.
class ScreenChangesTest : public test::AgentSessionTest {
protected:
    const QRect kRightMonitor{960, 0, 960, 1080};
    const QRect kTypingArea{960 + 360 - 100, 405 - 15, 200, 30};

    int openWatchingViewer()
    {
        const int page = openViewer("screens=1");
        EXPECT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
        EXPECT_TRUE(screensShowing(page, 1, "960x1080")) << diagnostics(page);
        return page;
    }

    // Paints kChanges colours into `area`, 350 to 500 ms apart, while every page samples what it shows.
    std::vector<Change> paintBurst(int area, const QList<int> &pages)
    {
        for (const int page : pages)
            stage.browser->eval(page, "zarvo.colourChanges = []; return zarvo.sampleColours(true);");
        QRandomGenerator random(quint32(area) + 7);
        std::vector<Change> changes;
        for (int index = 0; index < kChanges; ++index) {
            changes.push_back({nowMs(), distinctColour(index)});
            stage.scene->fill(area, changes.back().colour);
            test::pumpEvents(std::chrono::milliseconds(350 + int(random.bounded(150u))));
        }
        // The last change has no follower to push it out.
        test::pumpEvents(1500ms);
        return changes;
    }

    // The changes a page never showed (each with what it showed instead, for the message).
    std::string missedOn(int page, const std::vector<Change> &changes)
    {
        const Json shown = stage.browser->eval(page, "zarvo.sampleColours(false); return zarvo.colourChanges;");
        std::string missed;
        for (std::size_t index = 0; index < changes.size(); ++index) {
            bool seen = false;
            for (const Json &frame : shown)
                seen |= handedToDisplayAt(frame) >= changes[index].paintedAt &&
                        rtc::test::colourDistance(rtc::test::colourOf(toQString(frame.at("colour"))),
                                                  changes[index].colour) < rtc::test::kSameColour;
            if (!seen)
                missed += " #" + std::to_string(index) +
                          QStringLiteral(" %1").arg(changes[index].colour, 6, 16, QChar('0')).toStdString();
        }
        return missed.empty() ? missed : "missed:" + missed + "\nshown: " + shown.dump();
    }

    void expectEveryChangeShown(const QList<int> &pages)
    {
        const int monitor = stage.scene->addArea(kRightMonitor, distinctColour(kBackground));
        std::vector<Change> changes = paintBurst(monitor, pages);
        for (const int page : pages)
            EXPECT_EQ(missedOn(page, changes), "") << "whole-monitor changes, page " << page;

        stage.scene->fill(monitor, distinctColour(kBackground));
        const int typing = stage.scene->addArea(kTypingArea, distinctColour(kBackground));
        changes = paintBurst(typing, pages);
        for (const int page : pages)
            EXPECT_EQ(missedOn(page, changes), "") << "typing-sized changes, page " << page;
    }
};

TEST_F(ScreenChangesTest, EveryChangeReachesTheViewer)
{
    expectEveryChangeShown({openWatchingViewer()});
}

TEST_F(ScreenChangesTest, EveryChangeReachesEachOfTwoViewers)
{
    const int first = openWatchingViewer();
    expectEveryChangeShown({first, openWatchingViewer()});
}

}  // namespace
}  // namespace zarvo
