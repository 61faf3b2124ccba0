#include "app/termination_signals.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <csignal>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

// The signal arrives in a handler that may do almost nothing; the exit sequence runs on the loop.
TEST(TerminationSignals, SigtermBecomesOneRequestOnTheEventLoop)
{
    TerminationSignals termination;
    QList<int> requests;
    QObject::connect(&termination, &TerminationSignals::terminationRequested,
                     [&](int number) { requests.append(number); });
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(requests.isEmpty());  // not from inside the handler
    EXPECT_TRUE(test::waitUntil([&] { return !requests.isEmpty(); }, 5s));
    EXPECT_EQ(requests, QList<int>{SIGTERM});
}

}  // namespace
}  // namespace zarvo
