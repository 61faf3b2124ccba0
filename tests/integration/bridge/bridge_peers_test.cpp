// Peers that are other processes, or other users: the server asks the kernel who is connecting.
#include "bridge_loopback.h"
#include "throwaway_user.h"
#include "user_process.h"
#include "wait.h"

#include <QProcess>
#include <QTcpSocket>

#include <unistd.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

// The bridge end of a UI process in a process of its own, with its secret in its environment only,
// as a launched UI gets it; as another user when one is given.
class Peer {
public:
    Peer(const QString &secret, quint16 port, const test::ThrowawayUser *user = nullptr, const QString &frame = {})
    {
        QProcessEnvironment environment =
            user ? test::loginEnvironment(*user) : QProcessEnvironment::systemEnvironment();
        for (const char *sanitizer : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (qEnvironmentVariableIsSet(sanitizer))
                environment.insert(sanitizer, qEnvironmentVariable(sanitizer));
        }
        environment.insert(kBridgeSecretVariable, secret);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = QStringLiteral(ZARVO_BRIDGE_PEER_EXECUTABLE);
        QStringList arguments{QString::number(port)};
        if (!frame.isEmpty())
            arguments.append(frame);
        if (user) {
            test::startAsUser(m_process, *user, environment, program, arguments);
        } else {
            m_process.setProcessEnvironment(environment);
            m_process.start(program, arguments);
        }
        m_process.waitForStarted();
    }
    ~Peer() { end(); }

    qint64 pid() const { return m_process.processId(); }
    void end()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString output() { return QString::fromUtf8(m_process.readAll()); }

private:
    QProcess m_process;
};

class BridgePeersTest : public test::BridgeLoopbackTest {
protected:
    void SetUp() override { ASSERT_TRUE(startServer()); }
    static int loggedWith(const QString &fragment) { return int(logMessages().filter(fragment).size()); }
};

// The UI exits; its secret, replayed by any other process, even to a restarted service, is refused.
TEST_F(BridgePeersTest, ASecretReplayedAfterItsUiExitedIsRefused)
{
    const QString secret = BridgeSecrets::issue();
    const quint16 port = server->port();
    {
        Peer ui(secret, port);
        ASSERT_TRUE(server->secrets().bind(secret, ui.pid(), ::geteuid()));
        ASSERT_TRUE(test::waitUntil([&] { return server->clientCount() == 1; }, 20s)) << ui.output().toStdString();
    }
    ASSERT_TRUE(test::waitUntil([&] { return server->clientCount() == 0; }));

    store().logList.assignAll({});
    // No UI runs any more, so none runs as this user either.
    const QString refused = QStringLiteral("webSocketHandler refused a connection from uid %1: not the user of a UI "
                                           "process this service launched")
                                .arg(::geteuid());
    Peer replay(secret, port);
    ASSERT_TRUE(test::waitUntil([&] { return loggedWith(refused) >= 1; }, 20s)) << replay.output().toStdString();
    EXPECT_EQ(server->clientCount(), 0);

    // The service restarts with the same file: the dead UI's grant is not among the ones it keeps.
    server.reset();
    ASSERT_TRUE(startServer(port));
    store().logList.assignAll({});
    ASSERT_TRUE(test::waitUntil([&] { return loggedWith(refused) >= 1; }, 20s)) << replay.output().toStdString();
    EXPECT_EQ(server->clientCount(), 0);
    EXPECT_TRUE(server->secrets().liveGrants().isEmpty());
}

// A process of another user gets nowhere, even with a secret bound to it: it does not run as the user
// of the session the UI was launched into.
TEST_F(BridgePeersTest, AnotherLocalUserIsRefusedEvenWithAValidSecret)
{
    test::ThrowawayUser other;
    const QString secret = BridgeSecrets::issue();
    Peer stranger(secret, server->port(), &other);
    ASSERT_TRUE(server->secrets().bind(secret, stranger.pid(), ::geteuid()));
    const QString refused = QStringLiteral("webSocketHandler refused a connection from uid %1: not the user of a UI "
                                           "process this service launched")
                                .arg(other.uid());
    ASSERT_TRUE(test::waitUntil([&] { return loggedWith(refused) >= 2; }, 20s)) << stranger.output().toStdString();
    EXPECT_EQ(server->clientCount(), 0);
}

// The account a UI hands over is held by the user its process runs as, as the kernel says: here a UI
// launched into another user's session.
TEST_F(BridgePeersTest, AnAccountHandedOverIsHeldByTheUserOfTheSendingProcess)
{
    test::ThrowawayUser other;
    const QString secret = BridgeSecrets::issue();
    const Json account{{"roomId", "AB12CD34"}, {"deskUserUuid", "AB12CD34"}, {"deskUserPassword", "pw-peer"}};
    Peer ui(secret, server->port(), &other, makeBridgeFrame("handleInitWs", dumpCompact(account), true));
    ASSERT_TRUE(server->secrets().bind(secret, ui.pid(), other.uid()));
    ASSERT_TRUE(test::waitUntil([&] { return store().accountHolderUid.get() == qint64(other.uid()); }, 20s))
        << ui.output().toStdString();
    EXPECT_EQ(store().deskUserUuid.get(), "AB12CD34");
    EXPECT_NE(other.uid(), ::geteuid());
}

// Connections held open without a word, by a process that is no launched UI or by one that is, cannot
// keep the launched UI out.
TEST_F(BridgePeersTest, OnePeerCannotHoldTheAdmissionSlotsAgainstTheLaunchedUi)
{
    constexpr int kHeld = 20;
    for (const bool holderLaunched : {false, true}) {
        SCOPED_TRACE(holderLaunched ? "held by a launched process" : "held by another process");
        startServer();
        store().logList.assignAll({});
        if (holderLaunched)
            bindToThisProcess();
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int index = 0; index < kHeld; ++index) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost, server->port());
        }
        const QString refused =
            holderLaunched ? QStringLiteral("it has %1 in admission already").arg(BridgeAdmission::kSlotsPerPeer)
                           : QStringLiteral("UI process this service launched");
        const int refusals = holderLaunched ? kHeld - BridgeAdmission::kSlotsPerPeer : kHeld;
        ASSERT_TRUE(test::waitUntil([&] { return loggedWith(refused) == refusals; }))
            << logMessages().join('\n').toStdString();

        const QString secret = BridgeSecrets::issue();
        Peer ui(secret, server->port());
        ASSERT_TRUE(server->secrets().bind(secret, ui.pid(), ::geteuid()));
        EXPECT_TRUE(test::waitUntil([&] { return server->clientCount() == 1; }, 20s)) << ui.output().toStdString();
        held.clear();
        server.reset();
    }
}

}  // namespace
}  // namespace zarvo
