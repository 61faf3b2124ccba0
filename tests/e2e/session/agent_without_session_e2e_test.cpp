// The service starts before anyone has logged in, as at boot.
#include "agent_session_fixture.h"
#include "wait.h"

#include <csignal>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

// What the service prints for each launch of the UI process that finds no one logged in.
constexpr char kNobodyLoggedIn[] = "launchApp --- no one is logged in to a graphical session";
constexpr int kLaunchAttempts = 5;

class AgentWithoutSessionTest : public test::AgentSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(expectMachineReady());
        // Nobody is logged in yet, so no UI process can hand the service its account: it waits offline.
        device = std::make_unique<test::AgentDevice>(bus, stage);
    }
};

TEST_F(AgentWithoutSessionTest, KeepsRunningThenALaterLoginGetsTheUiProcessWhichComesBackWhenKilled)
{
    ASSERT_TRUE(test::waitUntil([&] { return device->countInOutput(kNobodyLoggedIn) >= kLaunchAttempts; }, 20s))
        << device->output().toStdString();
    EXPECT_TRUE(device->uiProcesses().isEmpty()) << uiProcessesSeen();
    EXPECT_TRUE(device->service().running());

    // The login comes long after the launch attempts are spent.
    const test::UserDesktop &desktop = *stage.userDesktop;
    ASSERT_NO_FATAL_FAILURE(logIn(desktop, "c1"));
    qint64 first = 0;
    ASSERT_TRUE(test::waitUntil([&] { return (first = soleUiProcessOn(desktop)) != 0; }, 20s))
        << uiProcessesSeen() << device->output().right(5000).toStdString();
    // The login's UI process hands over the account the user stored.
    EXPECT_TRUE(device->waitUntilOnline()) << device->output().right(5000).toStdString();

    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    EXPECT_TRUE(anotherUiProcessOn(desktop, first, 20s))
        << uiProcessesSeen() << device->output().right(5000).toStdString();
    EXPECT_TRUE(device->service().running());
}

}  // namespace
}  // namespace zarvo
