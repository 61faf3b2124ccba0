#include "app/launch_loop.h"
#include "bridge/bridge_secrets.h"
#include "bridge/launch_with_secret.h"
#include "bridge_test.h"
#include "wait.h"

#include <QFile>
#include <QRegularExpression>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class BridgeSecretsTest : public test::BridgeTest {
protected:
    QString path() const { return home() + "/state/zarvodesk/bridge-secrets"; }
};

TEST_F(BridgeSecretsTest, IssuedSecretsAreLongRandomAndAccepted)
{
    BridgeSecrets secrets(path());
    const QString first = secrets.issue();
    const QString second = secrets.issue();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second);
    EXPECT_TRUE(secrets.accepts(first.toLatin1()));
    EXPECT_TRUE(secrets.accepts(second.toLatin1()));
    EXPECT_FALSE(secrets.accepts(QByteArray(64, '0')));
    EXPECT_FALSE(secrets.accepts(""));
    EXPECT_FALSE(BridgeSecrets(home() + "/elsewhere").accepts(first.toLatin1()));
}

TEST_F(BridgeSecretsTest, OutliveTheProcessAsDigestsOnlyInAPrivateFile)
{
    const QString secret = BridgeSecrets(path()).issue();
    EXPECT_EQ(BridgeSecrets::defaultPath(), path());
    EXPECT_TRUE(BridgeSecrets(path()).accepts(secret.toLatin1()));  // a restarted service still knows it
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(secret.toLatin1()));
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
}

TEST_F(BridgeSecretsTest, OnlyTheNewestAreKept)
{
    BridgeSecrets secrets(path());
    const QString oldest = secrets.issue();
    QString newest;
    for (int i = 0; i < BridgeSecrets::kKept; ++i)
        newest = secrets.issue();
    EXPECT_FALSE(secrets.accepts(oldest.toLatin1()));
    EXPECT_FALSE(BridgeSecrets(path()).accepts(oldest.toLatin1()));
    EXPECT_TRUE(BridgeSecrets(path()).accepts(newest.toLatin1()));
}

TEST_F(BridgeSecretsTest, AnUnsavableFileIsLoggedAndTheSecretStillWorks)
{
    QFile blocker(home() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    BridgeSecrets secrets(home() + "/blocked/bridge-secrets");
    const QString secret = secrets.issue();
    EXPECT_TRUE(secrets.accepts(secret.toLatin1()));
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

// Every launch of the loop gets a fresh accepted secret in the environment, and only while it runs.
TEST_F(BridgeSecretsTest, EachLaunchCarriesAFreshSecretInTheEnvironmentOnly)
{
    BridgeSecrets secrets(path());
    QStringList seen;
    QObject::connect(&native(), &FakePlatform::called, [&seen](const QString &method) {
        if (method == "launchApp")
            seen.append(qEnvironmentVariable(kBridgeSecretVariable));
    });
    native().answerInTurn("launchApp", {QVariant(false), QVariant(true)});
    native().delay("launchApp", 100ms);
    LaunchLoop loop(4321, [&secrets](QString wsPort) { return launchAppWithBridgeSecret(secrets, wsPort); });
    auto starting = loop.start();
    EXPECT_TRUE(qEnvironmentVariableIsSet(kBridgeSecretVariable));
    advance(100ms);
    EXPECT_FALSE(qEnvironmentVariableIsSet(kBridgeSecretVariable));
    advance(1100ms);
    EXPECT_TRUE(test::waitUntil([&] { return loop.succeeded(); }));
    EXPECT_FALSE(qEnvironmentVariableIsSet(kBridgeSecretVariable));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_NE(seen[0], seen[1]);
    for (const QString &secret : seen) {
        EXPECT_TRUE(secrets.accepts(secret.toLatin1()));
        EXPECT_FALSE(loggedContaining(secret));
        EXPECT_FALSE(consoleHas(secret));
    }
    EXPECT_EQ(native().callsOf("launchApp").first().arguments.value("wsPort"), "4321");
}

}  // namespace
}  // namespace zarvo
