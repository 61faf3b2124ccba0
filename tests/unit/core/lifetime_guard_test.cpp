#include "core/async.h"
#include "core/clock.h"
#include "core/lifetime_guard.h"
#include "test_environment.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;

// An owner whose coroutine waits a second on the clock and then counts.
struct Counter {
    QCoro::Task<> countAfterASecond()
    {
        const auto alive = lifetime.token();
        co_await Clock::instance().sleep(1s);
        if (!alive)
            co_return;
        ++counted;
    }

    int counted = 0;
    LifetimeGuard lifetime;
};

class LifetimeGuardTest : public test::AgentTest {};

TEST_F(LifetimeGuardTest, WorkResumedAfterItsOwnerIsGoneLeavesTheOwnerAlone)
{
    auto kept = std::make_unique<Counter>();
    auto dropped = std::make_unique<Counter>();
    detach(kept->countAfterASecond());
    detach(dropped->countAfterASecond());
    dropped.reset();
    advance(1s);  // the dropped owner's coroutine resumes too; touching it would be a use after free
    EXPECT_EQ(kept->counted, 1);
}

}  // namespace
}  // namespace zarvo
