#include "platform/linux/command_runner.h"
#include "wait.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

// A command past its limit is killed; the end of the killed process reaches nobody any more.
TEST(CommandRunner, ACommandPastItsLimitIsKilledAndTheProgramGoesOn)
{
    const CommandResult slow = test::run(runCommand("sleep", {"5"}, 100ms));
    EXPECT_TRUE(slow.started);
    EXPECT_FALSE(slow.finished);
    test::pumpEvents(50ms);
    const CommandResult quick = test::run(runCommand("echo", {"done"}, 5s));
    EXPECT_TRUE(quick.finished);
    EXPECT_EQ(quick.exitCode, 0);
    EXPECT_EQ(quick.output, "done");
    EXPECT_FALSE(test::run(runCommand("/nonexistent/program", {}, 1s)).started);
}

}  // namespace
}  // namespace zarvo
