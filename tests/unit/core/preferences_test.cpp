#include "core/preferences.h"
#include "test_environment.h"
#include "wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace zarvo {
namespace {

class PreferencesTest : public test::AgentTest {
protected:
    QString directory() const { return home() + "/prefs"; }

    // Every byte of every file the store keeps.
    QByteArray everyFile() const
    {
        QByteArray all;
        QDirIterator it(directory(), QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            all += file.readAll();
        }
        return all;
    }
};

TEST_F(PreferencesTest, ValuesSurviveARestartAndCredentialsAreNeverInClear)
{
    {
        Preferences preferences(directory());
        test::run(preferences.write(CacheKey::deskUserUuid, "AB12CD34"));
        test::run(preferences.write(CacheKey::deskUserPassword, "pass-word-1"));
        test::run(preferences.write(CacheKey::turnCredential, "turn-secret-9"));
        EXPECT_EQ(preferences.read(CacheKey::deskUserPassword), "pass-word-1");
    }
    Preferences restarted(directory());
    EXPECT_EQ(restarted.read(CacheKey::deskUserUuid), "AB12CD34");
    EXPECT_EQ(restarted.read(CacheKey::deskUserPassword), "pass-word-1");
    EXPECT_EQ(restarted.read(CacheKey::turnCredential), "turn-secret-9");
    EXPECT_EQ(restarted.read(CacheKey::wss), std::nullopt);

    const QByteArray files = everyFile();
    EXPECT_TRUE(files.contains("AB12CD34"));
    EXPECT_FALSE(files.contains("pass-word-1"));
    EXPECT_FALSE(files.contains("turn-secret-9"));
    EXPECT_EQ(QFileInfo(directory() + "/preferences.key").permissions() & 0x0077, 0);
}

TEST_F(PreferencesTest, ClearValueFromAnEarlierVersionIsReadThenProtectedOnWrite)
{
    QDir().mkpath(directory());
    QFile legacy(directory() + "/preferences.json");
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write(R"({"deskUserPassword":"old-clear-pw","deskUserUuid":"ZZ99ZZ99"})");
    legacy.close();

    Preferences preferences(directory());
    EXPECT_EQ(preferences.read(CacheKey::deskUserPassword), "old-clear-pw");
    test::run(preferences.write(CacheKey::deskUserPassword, "old-clear-pw"));
    EXPECT_FALSE(everyFile().contains("old-clear-pw"));
    EXPECT_EQ(Preferences(directory()).read(CacheKey::deskUserPassword), "old-clear-pw");
}

TEST_F(PreferencesTest, RemoveAndForeignKeysSurvive)
{
    Preferences first(directory());
    Preferences second(directory());  // another process on the same file
    test::run(first.write(CacheKey::todaylock, "2024-03-07"));
    test::run(second.write(CacheKey::api, "http://127.0.0.1:1"));
    test::run(first.remove(CacheKey::todaylock));
    Preferences reread(directory());
    EXPECT_EQ(reread.read(CacheKey::todaylock), std::nullopt);
    EXPECT_EQ(reread.read(CacheKey::api), "http://127.0.0.1:1");
}

TEST_F(PreferencesTest, ReloadTakesInAnotherProcesssChangesButNotOverOwnWritesOnTheirWay)
{
    Preferences ours(directory());
    Preferences other(directory());  // zarvodeskctl
    test::run(ours.write(CacheKey::wss, "wss://ours.example"));
    test::run(ours.write(CacheKey::todaylock, "2026-12-15"));
    EXPECT_TRUE(ours.reload().isEmpty());  // our own writes are no change

    test::run(other.write(CacheKey::deskUserPassword, "pw-from-ctl"));
    test::run(other.remove(CacheKey::todaylock));
    QStringList changed = ours.reload();
    changed.sort();
    EXPECT_EQ(changed, QStringList({"deskUserPassword", "todaylock"}));
    EXPECT_EQ(ours.read(CacheKey::deskUserPassword), "pw-from-ctl");
    EXPECT_EQ(ours.read(CacheKey::todaylock), std::nullopt);

    // A write of ours still on its way keeps its value against the file's older one.
    test::run(other.write(CacheKey::api, "http://ctl.example"));
    QCoro::Task<> writing = ours.write(CacheKey::wss, "wss://newer.example");
    EXPECT_EQ(ours.reload(), QStringList({"api"}));
    EXPECT_EQ(ours.read(CacheKey::wss), "wss://newer.example");
    test::run(std::move(writing));
    EXPECT_TRUE(ours.reload().isEmpty());

    // A damaged file changes nothing.
    QFile file(directory() + "/preferences.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    EXPECT_TRUE(ours.reload().isEmpty());
    EXPECT_EQ(ours.read(CacheKey::api), "http://ctl.example");
}

// The service and the UI of one user share the file and each stores the account it is handed: a
// credential stored again is protected under a fresh nonce, another text in the file with the same value.
TEST_F(PreferencesTest, ReloadSeesANewValueButNotTheSameValueStoredAgain)
{
    Preferences ours(directory());
    Preferences other(directory());
    const auto storeAccount = [](Preferences &preferences, const QString &password) {
        test::run(preferences.write(CacheKey::deskUserUuid, "AB12CD34"));
        test::run(preferences.write(CacheKey::deskUserPassword, password));
        test::run(preferences.write(CacheKey::turnCredential, "turn-secret-9"));
    };
    storeAccount(ours, "pass-word-1");
    EXPECT_TRUE(ours.reload().isEmpty());

    const QByteArray before = everyFile();
    storeAccount(other, "pass-word-1");
    EXPECT_NE(everyFile(), before);
    EXPECT_TRUE(ours.reload().isEmpty());
    EXPECT_EQ(ours.read(CacheKey::deskUserPassword), "pass-word-1");

    storeAccount(other, "pass-word-2");
    EXPECT_EQ(ours.reload(), QStringList({"deskUserPassword"}));
    EXPECT_EQ(ours.read(CacheKey::deskUserPassword), "pass-word-2");
    EXPECT_EQ(ours.read(CacheKey::turnCredential), "turn-secret-9");

    storeAccount(ours, "pass-word-3");
    EXPECT_TRUE(ours.reload().isEmpty());
    EXPECT_EQ(Preferences(directory()).read(CacheKey::deskUserPassword), "pass-word-3");
}

TEST_F(PreferencesTest, DamagedProtectedValueReadsAsAbsent)
{
    QDir().mkpath(directory());
    QFile file(directory() + "/preferences.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"deskUserPassword":"protected:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})");
    file.close();
    EXPECT_EQ(Preferences(directory()).read(CacheKey::deskUserPassword), std::nullopt);
}

TEST_F(PreferencesTest, AFailedWriteIsReportedToTheCaller)
{
    QFile blocker(home() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    Preferences preferences(home() + "/blocked");
    EXPECT_THROW(test::run(preferences.write(CacheKey::wss, "wss://x")), std::runtime_error);
}

}  // namespace
}  // namespace zarvo
