// The local service (signalling and API) crashes and comes back on the same address while the agent
// is online.
#include "agent_session_fixture.h"
#include "wait.h"

#include <QElapsedTimer>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::AgentSessionTest;

class SignallingFaultTest : public AgentSessionTest {
protected:
    int joins() { return device->countInOutput("===joinResult==="); }
    int losses()
    {
        return device->countInOutput("===WsClass onDisconnect===") + device->countInOutput("===WsClass onError===");
    }
    // The signalling connections of agents the local service holds (viewer pages are not counted).
    int agentConnections()
    {
        const Json sockets = stage.devserver.adminView().at("connectedSockets");
        int count = 0;
        for (const auto &[id, client] : sockets.items()) {
            if (client.value("app", Json()) == "zarvo_desk")
                ++count;
        }
        return count;
    }
};

TEST_F(SignallingFaultTest, AKilledServerIsRejoinedWithinTwoSecondsOfItsRestartOverOneConnection)
{
    const int joinsBefore = joins();
    const int lossesBefore = losses();
    const quint16 port = stage.devserver.apiPort();
    stage.devserver.kill();
    ASSERT_TRUE(test::waitUntil([&] { return losses() > lossesBefore; })) << device->output().toStdString();

    stage.devserver.start(port, {QStringLiteral("--turn")});
    QElapsedTimer restarted;
    restarted.start();
    ASSERT_TRUE(test::waitUntil([&] { return joins() > joinsBefore; }, 2s)) << device->output().toStdString();
    RecordProperty("rejoinedAfterRestartMs", int(restarted.elapsed()));

    // Fully back: a viewer of the restarted service gets the pictures, and the agent joined once, over
    // one connection.
    const int page = openViewer(QStringLiteral("screens=0,1"));
    EXPECT_TRUE(screensShowing(page, 2, QStringLiteral("960x1080"))) << diagnostics(page);
    EXPECT_EQ(agentConnections(), 1);
    EXPECT_EQ(joins(), joinsBefore + 1);
}

}  // namespace
}  // namespace zarvo
