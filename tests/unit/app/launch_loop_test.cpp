#include "app/launch_loop.h"
#include "core/controller.h"
#include "test_environment.h"
#include "wait.h"

namespace zarvo {
namespace {

class LaunchLoopTest : public test::AgentTest {
protected:
    int launches() { return int(native().callsOf("launchApp").size()); }
};

TEST_F(LaunchLoopTest, FalseEveryTimeMakesFiveCallsOneSecondApart)
{
    native().answer("launchApp", QVariant(false));
    LaunchLoop loop(4321);
    test::run(loop.start());
    EXPECT_EQ(launches(), 1);
    for (int second = 1; second <= 4; ++second) {
        advance(std::chrono::seconds(1));
        EXPECT_EQ(launches(), second + 1);
    }
    advance(std::chrono::seconds(5));
    EXPECT_EQ(launches(), 5);
    EXPECT_FALSE(loop.running());
    EXPECT_EQ(native().calls().first().arguments.value("wsPort"), "4321");
}

TEST_F(LaunchLoopTest, StopsAtTheFirstTrue)
{
    native().answerInTurn("launchApp", {QVariant(false), QVariant(true)});
    LaunchLoop loop(4321);
    test::run(loop.start());
    advance(std::chrono::seconds(10));
    EXPECT_EQ(launches(), 2);
    EXPECT_TRUE(loop.succeeded());
    EXPECT_FALSE(loop.running());
}

TEST_F(LaunchLoopTest, TrueAtOnceStartsNoTimer)
{
    LaunchLoop loop(4321);
    test::run(loop.start());
    EXPECT_FALSE(loop.running());
    EXPECT_EQ(launches(), 1);
}

TEST_F(LaunchLoopTest, FailedFirstAttemptIsPrintedAndNotRetried)
{
    native().answer("launchApp", FakePlatform::Failure{"no session"});
    LaunchLoop loop(4321);
    test::run(loop.start());
    advance(std::chrono::seconds(10));
    EXPECT_EQ(launches(), 1);
    EXPECT_TRUE(consoleHas("no session"));
}

TEST_F(LaunchLoopTest, FailedTickIsLoggedAndTheTimerGoesOn)
{
    native().answerInTurn("launchApp", {QVariant(false), FakePlatform::Failure{"busy"}, QVariant(true)});
    LaunchLoop loop(4321);
    test::run(loop.start());
    advance(std::chrono::seconds(3));
    EXPECT_EQ(launches(), 3);
    EXPECT_TRUE(loop.succeeded());
    EXPECT_TRUE(Controller::instance().logList.get().join('\n').contains("launchAppFlag catch"));
}

}  // namespace
}  // namespace zarvo
