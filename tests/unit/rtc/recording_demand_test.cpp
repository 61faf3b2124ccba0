#include "rtc/recording_demand.h"
#include "test_environment.h"

#include <vector>

namespace zarvo::rtc {
namespace {

using namespace std::chrono_literals;

class RecordingDemandTest : public zarvo::test::AgentTest {
protected:
    // Every change asked of the capture, in order.
    std::vector<bool> changes;
    RecordingDemand demand{[this](bool record) { changes.push_back(record); }};
};

TEST_F(RecordingDemandTest, ASessionOnASilentDesktopGetsItsFirstFramesThenTheCapturePausesAfterTheHangover)
{
    demand.setPlaying(false);
    EXPECT_TRUE(changes.empty()) << "nobody attached";
    demand.receiverAttached();
    EXPECT_EQ(changes, std::vector<bool>{true});
    // However long the session takes to start, it is fed until it has.
    advance(RecordingDemand::kHangover * 10);
    EXPECT_TRUE(demand.recording());
    demand.firstFramesSent();
    advance(RecordingDemand::kHangover - 1ms);
    EXPECT_TRUE(demand.recording());
    advance(1ms);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(RecordingDemandTest, SoundResumesAtOnceAndPausesOnlyAfterTheHangoverOfSilence)
{
    demand.receiverAttached();
    demand.firstFramesSent();
    demand.setPlaying(false);
    advance(RecordingDemand::kHangover);
    ASSERT_EQ(changes, (std::vector<bool>{true, false}));

    demand.setPlaying(true);
    EXPECT_EQ(changes.back(), true) << "no wait when sound starts";
    // A stream that stops and starts again within the hangover keeps the capture going.
    demand.setPlaying(false);
    advance(RecordingDemand::kHangover - 100ms);
    demand.setPlaying(true);
    demand.setPlaying(false);
    advance(RecordingDemand::kHangover - 100ms);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true})) << "the hangover counts from the last stop";
    advance(100ms);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

TEST_F(RecordingDemandTest, ANewSessionOnAPausedCaptureRecordsAtOnceAndTheLastOneGoingStopsAtOnce)
{
    demand.setPlaying(false);
    demand.receiverAttached();
    demand.firstFramesSent();
    advance(RecordingDemand::kHangover);
    demand.receiverAttached();
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    demand.firstFramesSent();
    advance(100ms);
    demand.receiversGone();
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
    // Neither the pending pause nor a sound starts it again without a session.
    demand.setPlaying(true);
    advance(RecordingDemand::kHangover * 2);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(demand.recording());
}

TEST_F(RecordingDemandTest, UntilToldWhatPlaysTheCaptureRecordsWhileASessionIsThere)
{
    // A microphone, or a sound server the watch cannot reach.
    demand.receiverAttached();
    demand.firstFramesSent();
    advance(RecordingDemand::kHangover * 10);
    EXPECT_EQ(changes, std::vector<bool>{true});
}

}  // namespace
}  // namespace zarvo::rtc
