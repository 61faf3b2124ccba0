#include "core/async.h"
#include "test_environment.h"
#include "wait.h"

namespace zarvo {
namespace {

class AsyncTest : public test::AgentTest {};

TEST_F(AsyncTest, TimeLimitPassesAnswersAndNativeErrorsThrough)
{
    native().answer("launchApp", QVariant(true));
    EXPECT_TRUE(test::run(withTimeLimit(native().launchApp("1"), std::chrono::seconds(5), "launchApp")));

    native().answer("stopService", FakePlatform::Failure{"denied"});
    EXPECT_THROW(test::run(withTimeLimit(native().stopService(), std::chrono::seconds(5), "stopService")), NativeError);
}

TEST_F(AsyncTest, TimeLimitExpiresOnTheClock)
{
    native().hang("stopService");
    bool timedOut = false;
    auto waiter = [&]() -> QCoro::Task<> {
        try {
            co_await withTimeLimit(native().stopService(), std::chrono::seconds(1), "stopService");
        } catch (const TimeLimitExceeded &) {
            timedOut = true;
        }
    };
    auto task = waiter();
    advance(std::chrono::milliseconds(999));
    EXPECT_FALSE(timedOut);
    advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(timedOut);
}

TEST_F(AsyncTest, ManualSleepWakesInDueOrder)
{
    QStringList order;
    auto sleeper = [&](int ms, QString name) -> QCoro::Task<> {
        co_await Clock::instance().sleep(std::chrono::milliseconds(ms));
        order.append(name);
    };
    auto late = sleeper(200, "late");
    auto early = sleeper(100, "early");
    advance(std::chrono::milliseconds(150));
    EXPECT_EQ(order, QStringList{"early"});
    advance(std::chrono::milliseconds(50));
    EXPECT_EQ(order, (QStringList{"early", "late"}));
}

}  // namespace
}  // namespace zarvo
