#include "rtc/peer_silence.h"
#include "test_environment.h"

namespace zarvo::rtc {
namespace {

using namespace std::chrono_literals;

class SilenceWatchTest : public zarvo::test::AgentTest {
protected:
    void arrive() { arrivals->fetch_add(1); }

    ArrivalCount arrivals = std::make_shared<std::atomic<quint64>>(0);
    int silences = 0;
    SilenceWatch watch{arrivals, [this] { ++silences; }};
};

TEST_F(SilenceWatchTest, APeerThatSendsAtLeastEverySevenSecondsIsNeverSilent)
{
    // Audio alone: a receiver report at most 7.5 s after the last.
    for (int second = 1; second <= 60; ++second) {
        advance(1s);
        if (second % 7 == 0)
            arrive();
    }
    EXPECT_EQ(silences, 0);
}

TEST_F(SilenceWatchTest, SilenceCountsFromTheLastArrivalAndIsReportedOnce)
{
    advance(3s);
    arrive();
    advance(1s);  // the tick that sees it
    advance(SilenceWatch::kLimit - 1s);
    EXPECT_EQ(silences, 0);
    advance(1s);
    EXPECT_EQ(silences, 1);
    advance(60s);
    arrive();
    advance(60s);
    EXPECT_EQ(silences, 1);
}

TEST_F(SilenceWatchTest, APeerThatNeverSendsIsSilentAfterTheLimit)
{
    advance(SilenceWatch::kLimit);
    EXPECT_EQ(silences, 1);
}

}  // namespace
}  // namespace zarvo::rtc
