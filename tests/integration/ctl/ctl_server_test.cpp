// zarvodeskctl server: the custom servers stored as the settings screen stores them.
#include "ctl_fixture.h"

#include <QFile>

namespace zarvo::test {
namespace {

TEST_F(CtlTest, CustomApiAndSignallingServersAreSetAndSwitchedOff)
{
    struct Case {
        const char *command;
        QString url;
        CacheKey address;
        CacheKey enabled;
    };
    const QList<Case> cases{
        {"api", "https://api.example.test/base", CacheKey::api, CacheKey::useCustomApi},
        {"wss", "wss://signal.example.test:8443", CacheKey::wss, CacheKey::useCustomWss},
    };
    for (const Case &server : cases) {
        SCOPED_TRACE(server.command);
        const CtlRun set = ctl({"server", server.command, server.url});
        EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
        EXPECT_EQ(preference(server.address), server.url);
        EXPECT_EQ(preference(server.enabled), "true");

        const CtlRun off = ctl({"server", server.command, "--off"});
        EXPECT_EQ(off.exitCode, 0) << off.err.toStdString();
        EXPECT_EQ(preference(server.enabled), "false");
        EXPECT_EQ(preference(server.address), server.url);  // kept, as the settings switch keeps it
    }
    const CtlRun show = ctl({"server", "show"});
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_TRUE(
        show.out.contains("api: default http://127.0.0.1:9 (custom https://api.example.test/base saved, switched off)"))
        << show.out.toStdString();
}

TEST_F(CtlTest, ACustomRelayIsStoredWithItsCredentialProtectedAndNeverEchoed)
{
    const QString credential = QStringLiteral("s3cr3t-relay-credential");
    const QString urls = QStringLiteral("turn:relay.example.test:3478?transport=udp,turns:[::1]:5349");
    const CtlRun set = ctl({"server", "turn", urls, "relayuser", "-"}, credential.toUtf8() + "\n");
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(preference(CacheKey::turnUrls), urls);
    EXPECT_EQ(preference(CacheKey::turnUsername), "relayuser");
    EXPECT_EQ(preference(CacheKey::turnCredential), credential);
    EXPECT_EQ(preference(CacheKey::useCustomTurn), "true");

    QFile file(home() + "/config/zarvodesk/preferences.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(credential.toUtf8()));

    const CtlRun show = ctl({"server", "show"});
    EXPECT_TRUE(show.out.contains("turn: custom " + urls + " (user relayuser, credential stored)"))
        << show.out.toStdString();
    for (const CtlRun &run : {set, show})
        EXPECT_FALSE(run.out.contains(credential) || run.err.contains(credential));

    EXPECT_EQ(ctl({"server", "turn", "--off"}).exitCode, 0);
    EXPECT_EQ(preference(CacheKey::useCustomTurn), "false");
    EXPECT_EQ(preference(CacheKey::turnCredential), credential);
}

TEST_F(CtlTest, InvalidServerArgumentsAreRefusedWithTwoAndStoreNothing)
{
    const QList<QStringList> cases{
        {"server", "api"},
        {"server", "api", "https://api.example.test", "--off"},
        {"server", "api", "ftp://api.example.test"},
        {"server", "api", "api.example.test"},
        {"server", "api", "https://user:password@api.example.test"},
        {"server", "api", "https://api.example.test/?a=b"},
        {"server", "api", "https://"},
        {"server", "api", "https://api example.test"},
        {"server", "wss", "tcp://signal.example.test"},
        {"server", "wss", "wss://signal.example.test:0"},
        {"server", "turn", "turn:relay.example.test", "user"},
        {"server", "turn", "http://relay.example.test", "user", "cred-9F3K"},
        {"server", "turn", "turn:relay.example.test:99999", "user", "cred-9F3K"},
        {"server", "turn", "turn:relay.example.test,turn:", "user", "cred-9F3K"},
        {"server", "turn", " , ", "user", "cred-9F3K"},
        {"server", "turn", "--off", "turn:relay.example.test"},
        {"server", "ice"},
    };
    for (const QStringList &arguments : cases) {
        const CtlRun run = ctl(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.contains("user:password") || run.err.contains("cred-9F3K")) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(home() + "/config/zarvodesk/preferences.json"));
}

}  // namespace
}  // namespace zarvo::test
