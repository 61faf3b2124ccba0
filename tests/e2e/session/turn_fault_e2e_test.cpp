// The TURN server the service hands out answers nowhere, and the viewer may only relay.
#include "agent_session_fixture.h"
#include "free_port.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QUrl>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::AgentSessionTest;

constexpr int kSessionTimeoutSeconds = 5;

class TurnFaultTest : public AgentSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(expectMachineReady());
        // Nothing listens on the port (TURN over UDP gets no answer).
        unreachable = QStringLiteral("turn:127.0.0.1:%1").arg(test::freeTcpPort());
        const Json server{{"urls", toStd(unreachable)}, {"username", "user"}, {"credential", "secret"}};
        ASSERT_EQ(stage.devserver.adminPost(QStringLiteral("settings"), {{"turnserver", server}}).value("code", 0),
                  200);
        ASSERT_NO_FATAL_FAILURE(logIn(*stage.userDesktop, QStringLiteral("c1")));
        device = std::make_unique<test::AgentDevice>(bus, stage,
                                                     Json{{"sessionTimeout", std::to_string(kSessionTimeoutSeconds)}});
        ASSERT_TRUE(device->waitUntilOnline()) << device->output().toStdString();
    }

    // The sessions the agent last told its UI about.
    QString lastSessionList()
    {
        const QString output = device->output();
        const qsizetype at = output.lastIndexOf(QStringLiteral("sendMessageToAllClients {\"type\":\"setShowRtcMap\""));
        return at < 0 ? QString() : output.mid(at).section(QLatin1Char('\n'), 0, 0);
    }

    QString unreachable;
};

TEST_F(TurnFaultTest, ARelayOnlySessionFailsClearlyTimesOutAndIsCleanedUpAndTheNextViewerConnects)
{
    const QString relayOnly = QStringLiteral("screens=0&policy=relay&turn=%1&turnUser=user&turnCredential=secret")
                                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(unreachable)));
    const int page = stage.browser->open(stage.pageUrl(relayOnly));
    QElapsedTimer started;
    started.start();
    ASSERT_TRUE(test::waitUntil([&] { return device->countInOutput(QStringLiteral("===startRtcResult===")) > 0; }, 20s))
        << device->output().right(4000).toStdString();

    ASSERT_TRUE(test::waitUntil(
        [&] { return device->countInOutput(QStringLiteral("session timed out without an open channel")) > 0; },
        std::chrono::seconds(kSessionTimeoutSeconds) + 10s))
        << diagnostics(page);
    RecordProperty("sessionDroppedAfterMs", int(started.elapsed()));
    // The reason is named, not only the timeout.
    const QString reason =
        QStringLiteral("no relay address from the TURN server during the session --- ") + unreachable;
    EXPECT_TRUE(test::waitUntil([&] { return device->countInOutput(reason) == 1; }))
        << device->output().right(4000).toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return lastSessionList().contains(QStringLiteral(R"("data":"{}")")); }))
        << lastSessionList().toStdString();
    EXPECT_FALSE(stage.browser->eval(page, "return zarvo.dataChannelOk;").get<bool>());

    // The agent goes on: a viewer that may take any route gets the picture.
    const int next = openViewer(QStringLiteral("screens=0"));
    EXPECT_TRUE(screensShowing(next, 1, QStringLiteral("960x1080"))) << diagnostics(next);
}

}  // namespace
}  // namespace zarvo
