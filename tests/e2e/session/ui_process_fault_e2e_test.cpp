// The agent's UI process on the desktop dies while a viewer watches.
#include "agent_session_fixture.h"
#include "wait.h"

#include <QElapsedTimer>

#include <csignal>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using UiProcessFaultTest = test::AgentSessionTest;

// The session lives in the service: it goes on while the service launches the UI again, and the new UI
// process connects and hands over the account the service is online with, which keeps its signalling.
TEST_F(UiProcessFaultTest, AViewerSessionGoesOnWhileTheKilledUiProcessComesBack)
{
    const test::UserDesktop &desktop = *stage.userDesktop;
    qint64 killed = 0;
    ASSERT_TRUE(test::waitUntil([&] { return (killed = soleUiProcessOn(desktop)) != 0; }, 20s)) << uiProcessesSeen();
    const int page = openViewer(QStringLiteral("screens=0"));
    ASSERT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk", 40s)) << diagnostics(page);
    const int handOvers = accountHandOvers();
    const int joins = device->countInOutput(QStringLiteral("===joinResult==="));

    QElapsedTimer sinceKill;
    sinceKill.start();
    ::kill(pid_t(killed), SIGKILL);
    EXPECT_TRUE(picturesGoOn(page)) << diagnostics(page);
    ASSERT_TRUE(anotherUiProcessOn(desktop, killed, 20s)) << uiProcessesSeen();
    ASSERT_TRUE(test::waitUntil([&] { return accountHandOvers() > handOvers; }, 20s))
        << device->output().right(5000).toStdString();
    RecordProperty("uiBackAfterMs", int(sinceKill.elapsed()));
    EXPECT_EQ(device->countInOutput(QStringLiteral("===joinResult===")), joins);

    EXPECT_TRUE(picturesGoOn(page)) << diagnostics(page);
    stage.browser->eval(page, "return zarvo.send('delayTest', {id: 4});");
    EXPECT_TRUE(
        stage.browser->waitFor(page, "zarvo.received.some(m => m.msgType === 'delayTestResult' && m.data.id === 4)"))
        << diagnostics(page);
    EXPECT_EQ(stage.browser->eval(page, "return zarvo.status;"), "dataChannelOk") << diagnostics(page);
}

}  // namespace
}  // namespace zarvo
