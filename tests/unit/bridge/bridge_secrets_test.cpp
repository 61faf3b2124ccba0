#include "bridge/bridge_handshake.h"
#include "bridge/bridge_secrets.h"
#include "bridge_test.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace zarvo {
namespace {

class BridgeSecretsTest : public test::BridgeTest {
protected:
    QString path() const { return home() + "/state/zarvodesk/bridge-secrets"; }
    static qint64 self() { return QCoreApplication::applicationPid(); }
    QByteArray file() const
    {
        QFile saved(path());
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    }
};

TEST_F(BridgeSecretsTest, SecretsAreLongAndRandom)
{
    const QString first = BridgeSecrets::issue();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, BridgeSecrets::issue());
}

// A bound secret is the running process's, the session user's and its key's; a restarted service finds
// it in a private file that holds the key only.
TEST_F(BridgeSecretsTest, ABoundSecretOutlivesTheServiceAsAKeyInAPrivateFile)
{
    const QString secret = BridgeSecrets::issue();
    EXPECT_TRUE(BridgeSecrets(path()).bind(secret, self(), 1234));
    EXPECT_EQ(BridgeSecrets::defaultPath(), path());
    const QList<BridgeGrant> grants = BridgeSecrets(path()).liveGrants();
    ASSERT_EQ(grants.size(), 1);
    EXPECT_EQ(grants[0].process, identifyProcess(self()));
    EXPECT_EQ(grants[0].uid, 1234u);
    EXPECT_EQ(grants[0].key, bridgeKey(secret.toLatin1()));
    EXPECT_FALSE(file().contains(secret.toLatin1()));
    EXPECT_EQ(
        QFile(path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
}

TEST_F(BridgeSecretsTest, ASecretDiesWithItsProcessAndCountsOnlyOncePerProcess)
{
    QProcess ui;
    ui.start("sleep", {"60"});
    ASSERT_TRUE(ui.waitForStarted());
    BridgeSecrets secrets(path());
    ASSERT_TRUE(secrets.bind(BridgeSecrets::issue(), ui.processId(), 0));
    const QString newer = BridgeSecrets::issue();
    ASSERT_TRUE(secrets.bind(newer, ui.processId(), 0));
    ASSERT_EQ(secrets.liveGrants().size(), 1);
    EXPECT_EQ(secrets.liveGrants()[0].key, bridgeKey(newer.toLatin1()));

    ui.kill();
    ui.waitForFinished();
    EXPECT_TRUE(secrets.liveGrants().isEmpty());
    EXPECT_TRUE(BridgeSecrets(path()).liveGrants().isEmpty());
    EXPECT_FALSE(file().contains(QByteArray::number(ui.processId()) + ' '));
    EXPECT_FALSE(secrets.bind(BridgeSecrets::issue(), ui.processId(), 0));  // too late: it is gone
}

// Start times count from the boot: a grant saved in another boot names no process of this one.
TEST_F(BridgeSecretsTest, AGrantFromAnotherBootIsIgnored)
{
    ASSERT_TRUE(BridgeSecrets(path()).bind(BridgeSecrets::issue(), self(), 0));
    QByteArray saved = file();
    ASSERT_TRUE(saved.startsWith(bootId() + ' '));
    saved.replace(0, 8, "ffffffff");
    QFile rewritten(path());
    ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rewritten.write(saved);
    rewritten.close();
    EXPECT_TRUE(BridgeSecrets(path()).liveGrants().isEmpty());
}

TEST_F(BridgeSecretsTest, AnUnsavableFileIsLoggedAndTheGrantStillWorks)
{
    QFile blocker(home() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    BridgeSecrets secrets(home() + "/blocked/bridge-secrets");
    const QString secret = BridgeSecrets::issue();
    EXPECT_TRUE(secrets.bind(secret, self(), 0));
    EXPECT_EQ(secrets.liveGrants().size(), 1);
    EXPECT_TRUE(loggedContaining("bridge secrets not saved"));
    EXPECT_FALSE(loggedContaining(secret));
}

TEST_F(BridgeSecretsTest, TheLaunchedProcessTakesItsSecretOutOfItsEnvironment)
{
    test::ScopedEnv variable(kBridgeSecretVariable, "abc123");
    EXPECT_EQ(takeBridgeSecretFromEnvironment(), "abc123");
    EXPECT_FALSE(qEnvironmentVariableIsSet(kBridgeSecretVariable));
    EXPECT_EQ(takeBridgeSecretFromEnvironment(), "");
}

}  // namespace
}  // namespace zarvo
