#include "agent_session_fixture.h"
#include "wait.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using rtc::test::MediaStage;
using test::AgentSessionTest;

TEST_F(AgentSessionTest, AControllerSeesTheScreensAndHearsTheSoundUntilItLeaves)
{
    const int page = openController("screens=0,1&resolutionRatio=540");
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    // The controller's initial height request already scales both pictures.
    EXPECT_TRUE(screensShowing(page, 2, "480x540")) << diagnostics(page);
    const Json screens = stage.browser->eval(page, "return Object.values(zarvo.screens).map(s => s.colour);");
    ASSERT_EQ(screens.size(), 2u) << screens.dump();
    // Each video is its own monitor: the right one's colour in one, the left one (where the agent's
    // own window opens) in the other.
    QList<int> distancesToRight;
    for (const Json &colour : screens)
        distancesToRight.append(
            rtc::test::colourDistance(rtc::test::colourOf(toQString(colour)), MediaStage::kRightColour));
    std::sort(distancesToRight.begin(), distancesToRight.end());
    EXPECT_LT(distancesToRight[0], 60) << screens.dump();
    EXPECT_GT(distancesToRight[1], 200) << screens.dump();
    EXPECT_TRUE(stage.browser->waitFor(page, "(await zarvo.stats()).audio?.audioLevel > 0.01"));
    EXPECT_TRUE(device->output().contains("===dataChannelOpenCb==="));

    stage.browser->eval(page, "zarvo.leave(); return true;");
    EXPECT_TRUE(test::waitUntil([&] { return device->output().contains("===leaveRemoteResult==="); }, 15s))
        << diagnostics(page);
    // Nothing of the session's secrets reaches the agent's console.
    EXPECT_FALSE(device->output().contains(MediaStage::kPassword));
    EXPECT_FALSE(device->output().contains(MediaStage::kTurnPassword));
}

TEST_F(AgentSessionTest, ASecondControllerReusesTheCaptureAndEachLeavesOnItsOwn)
{
    const qint64 idleKiB = device->residentKiB();
    const int first = openController("screens=0");
    ASSERT_TRUE(stage.browser->waitFor(first, "zarvo.dataChannelOk", 40s)) << diagnostics(first);
    const int second = openController("screens=1");
    ASSERT_TRUE(stage.browser->waitFor(second, "zarvo.dataChannelOk", 40s)) << diagnostics(second);
    EXPECT_TRUE(screensShowing(first, 1, "960x1080"));
    EXPECT_TRUE(screensShowing(second, 1, "960x1080"));
    EXPECT_EQ(device->countInOutput("handleStream captured"), 1);  // both screens and the sound, once

    stage.browser->eval(first, "zarvo.leave(); return true;");
    ASSERT_TRUE(test::waitUntil([&] { return device->output().contains("===leaveRemoteResult==="); }, 15s));
    // The other controller keeps its picture.
    EXPECT_TRUE(stage.browser->waitFor(second, "Object.values(zarvo.screens)[0].frames > 60")) << diagnostics(second);
    stage.browser->eval(second, "zarvo.leave(); return true;");
    EXPECT_TRUE(test::waitUntil([&] { return device->countInOutput("===leaveRemoteResult===") == 2; }, 15s));
    test::pumpEvents(2s);
    // Reported, not judged: the sanitizer build keeps freed memory in quarantine.
    RecordProperty("idleRssKiB", QString::number(idleKiB).toStdString());
    RecordProperty("afterSessionsRssKiB", QString::number(device->residentKiB()).toStdString());
}

TEST_F(AgentSessionTest, ScreensThatDoNotExistGiveSoundOnly)
{
    const int page = openController("screens=5");
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    EXPECT_TRUE(stage.browser->waitFor(page, "(await zarvo.stats()).audio?.audioLevel > 0.01"))
        << stage.browser->eval(page, "return await zarvo.stats();").dump() << diagnostics(page);
    EXPECT_EQ(stage.browser->eval(page, "return Object.keys(zarvo.screens).length;"), 0);
}

TEST_F(AgentSessionTest, AControllerThatNeverOpensItsChannelIsDroppedWithItsConnection)
{
    const int page = openController("screens=0&noChannel=1");
    ASSERT_TRUE(screensShowing(page, 1, "960x1080")) << diagnostics(page);
    ASSERT_TRUE(
        test::waitUntil([&] { return device->output().contains("session timed out without an open channel"); }, 40s));
    // The agent stopped sending: the controller's connection goes down.
    EXPECT_TRUE(stage.browser->waitFor(page, "['disconnected', 'failed', 'closed'].includes(zarvo.iceState)", 20s))
        << diagnostics(page);
}

TEST_F(AgentSessionTest, ARelayOnlyControllerReachesTheAgentThroughTheTurnServerItWasGiven)
{
    // The agent's TURN settings come from the service's encrypted configuration answer.
    const int page = openController("screens=0&policy=relay&" + stage.turnQuery());
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    EXPECT_TRUE(screensShowing(page, 1, "960x1080"));
    EXPECT_EQ(stage.browser->eval(page, "return (await zarvo.stats()).pair.local;"), "relay");
    // The agent reached the TURN server with its percent-encoded credentials as well.
    EXPECT_TRUE(device->output().contains("typ relay"));
}

}  // namespace
}  // namespace zarvo
