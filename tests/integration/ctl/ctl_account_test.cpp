// zarvodeskctl account: the pair is checked with the local service's API before anything is stored.
#include "core/package_info.h"
#include "ctl_fixture.h"

#include <QFile>

namespace zarvo::test {
namespace {

class CtlAccountTest : public CtlTest {
protected:
    void SetUp() override
    {
        startDevserver();
        devserver().createAccount(kDevice, kPassword);
    }
};

TEST_F(CtlAccountTest, LoginWithTheRightPairStoresItAndShowMasksThePassword)
{
    const CtlRun login = ctl({"account", "login", kDevice, kPassword});
    EXPECT_EQ(login.exitCode, 0) << login.err.toStdString();
    EXPECT_TRUE(login.out.contains(kDevice));
    EXPECT_FALSE(login.out.contains(kPassword));
    EXPECT_EQ(preference(CacheKey::deskUserUuid), kDevice);
    EXPECT_EQ(preference(CacheKey::deskUserPassword), kPassword);
    // Like every request of the agent's, it names the program and its version.
    const QString version = readPackageInfo().value("version").toString();
    EXPECT_TRUE(devserver().log().contains(QStringLiteral(R"("appver":"%1")").arg(version)))
        << devserver().log().toStdString();

    const CtlRun show = ctl({"account", "show"});
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_TRUE(show.out.contains("device code: " + kDevice)) << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("********"));
    EXPECT_FALSE(show.out.contains(kPassword) || show.err.contains(kPassword));

    const CtlRun revealed = ctl({"account", "show", "--show-password"});
    EXPECT_EQ(revealed.exitCode, 0);
    EXPECT_TRUE(revealed.out.contains("password: " + kPassword)) << revealed.out.toStdString();
}

TEST_F(CtlAccountTest, ARefusedLoginPrintsTheServersMessageAndKeepsTheStoredPair)
{
    ASSERT_EQ(ctl({"account", "login", kDevice, kPassword}).exitCode, 0);

    const CtlRun refused = ctl({"account", "login", kDevice, "wrong123"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("设备码或连接密码错误"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    EXPECT_EQ(preference(CacheKey::deskUserPassword), kPassword);

    const CtlRun unknown = ctl({"account", "login", "ZZ99ZZ99", "wrong123"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(preference(CacheKey::deskUserUuid), kDevice);
}

TEST_F(CtlAccountTest, ARefusedLoginOnAFreshHomeStoresNothing)
{
    const CtlRun refused = ctl({"account", "login", kDevice, "wrong123"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("设备码或连接密码错误"))) << refused.err.toStdString();
    EXPECT_EQ(preference(CacheKey::deskUserUuid), std::nullopt);
    EXPECT_EQ(preference(CacheKey::deskUserPassword), std::nullopt);
    EXPECT_EQ(ctl({"account", "show"}).exitCode, 1);
}

TEST_F(CtlAccountTest, RegisterStoresANewPairAndRefusesATakenCode)
{
    const CtlRun registered = ctl({"account", "register", "NEW00001", "secret99"});
    EXPECT_EQ(registered.exitCode, 0) << registered.err.toStdString();
    EXPECT_EQ(preference(CacheKey::deskUserUuid), "NEW00001");
    EXPECT_EQ(preference(CacheKey::deskUserPassword), "secret99");
    EXPECT_EQ(ctl({"account", "login", "NEW00001", "secret99"}).exitCode, 0);  // the service knows it now

    const CtlRun taken = ctl({"account", "register", kDevice, "other123"});
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_TRUE(taken.err.contains(QStringLiteral("设备码已被注册"))) << taken.err.toStdString();
    EXPECT_EQ(preference(CacheKey::deskUserUuid), "NEW00001");
}

TEST_F(CtlAccountTest, APasswordGivenAsDashIsReadFromStandardInput)
{
    const CtlRun login = ctl({"account", "login", kDevice, "-"}, kPassword.toUtf8() + "\n");
    EXPECT_EQ(login.exitCode, 0) << login.err.toStdString();
    EXPECT_EQ(preference(CacheKey::deskUserPassword), kPassword);

    const CtlRun empty = ctl({"account", "login", kDevice, "-"});
    EXPECT_EQ(empty.exitCode, 2);
}

TEST_F(CtlAccountTest, TheSavedCustomApiServerIsAskedWhenSwitchedOn)
{
    const QString localService = devserver().apiUrl();
    setApiBaseUrl(QStringLiteral("http://127.0.0.1:9"));  // the deployment's server is unreachable
    ASSERT_EQ(ctl({"server", "api", localService}).exitCode, 0);
    const CtlRun login = ctl({"account", "login", kDevice, kPassword});
    EXPECT_EQ(login.exitCode, 0) << login.err.toStdString();
    EXPECT_EQ(preference(CacheKey::deskUserUuid), kDevice);

    ASSERT_EQ(ctl({"server", "api", "--off"}).exitCode, 0);
    EXPECT_EQ(ctl({"account", "login", kDevice, kPassword}).exitCode, 1);
}

TEST_F(CtlTest, AnUnreachableApiServerFailsAndStoresNothing)
{
    setApiBaseUrl(QStringLiteral("http://127.0.0.1:9"));  // the discard port: nothing listens
    const CtlRun login = ctl({"account", "login", kDevice, kPassword});
    EXPECT_EQ(login.exitCode, 1);
    EXPECT_TRUE(login.err.contains("did not answer")) << login.err.toStdString();
    EXPECT_EQ(preference(CacheKey::deskUserUuid), std::nullopt);
}

TEST_F(CtlTest, UsageErrorsExitWithTwoAndStoreNothing)
{
    const QList<QStringList> cases{
        {},
        {"bogus"},
        {"account"},
        {"account", "logout"},
        {"account", "login", kDevice},
        {"account", "login", kDevice, kPassword, "extra"},
        {"account", "login", "SHORT", kPassword},
        {"account", "login", kDevice, "toolongpassword"},
        {"account", "register", "", kPassword},
        {"account", "show", "--bogus"},
        {"status", "extra"},
    };
    for (const QStringList &arguments : cases) {
        const CtlRun run = ctl(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << arguments.join(' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(home() + "/config/zarvodesk/preferences.json"));
}

TEST_F(CtlTest, EveryCommandHasHelpWithTheExitCodes)
{
    const QList<QStringList> cases{
        {"--help"},
        {"account", "--help"},
        {"account", "login", "--help"},
        {"account", "register", "-h"},
        {"account", "show", "--help"},
        {"server", "--help"},
        {"server", "api", "--help"},
        {"server", "wss", "--help"},
        {"server", "turn", "--help"},
        {"server", "show", "--help"},
        {"status", "--help"},
    };
    for (const QStringList &arguments : cases) {
        const CtlRun run = ctl(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.contains("Usage: zarvodeskctl")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("Exit codes:")) << run.out.toStdString();
    }
}

}  // namespace
}  // namespace zarvo::test
