// The device account a desktop user keeps in their own preferences, as the root service reads it: only
// the user's own files, with the user's rights, and a password only when the user's key opens it.
#include "core/cache_key.h"
#include "core/credential_protector.h"
#include "core/json.h"
#include "core/preferences.h"
#include "platform/linux/linux_desktop_channel.h"
#include "platform/linux/user_account.h"
#include "test_environment.h"
#include "throwaway_user.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zarvo {
namespace {

QByteArray preferenceText(const QString &code, const QString &password)
{
    return QByteArray::fromStdString(Json{{"deskUserUuid", toStd(code)}, {"deskUserPassword", toStd(password)}}.dump());
}

TEST(UserAccount, APasswordCountsOnlyWhenTheUsersKeyOpensIt)
{
    QTemporaryDir folder;
    const CredentialProtector protector(folder.path() + "/preferences.key");
    const QString sealed = protector.protect("pass1234", cacheKeyName(CacheKey::deskUserPassword));
    QFile keyFile(folder.path() + "/preferences.key");
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = keyFile.readAll();
    const QByteArray otherKey(32, 'k');

    const struct {
        const char *what;
        QByteArray preferences;
        std::optional<QByteArray> key;
        bool found;
    } cases[] = {
        {"protected, the user's key", preferenceText("AB12CD34", sealed), key, true},
        {"protected, another key", preferenceText("AB12CD34", sealed), otherKey, false},
        {"protected, no key", preferenceText("AB12CD34", sealed), std::nullopt, false},
        {"protected under another preference's name",
         preferenceText("AB12CD34", protector.protect("pass1234", cacheKeyName(CacheKey::turnCredential))), key, false},
        {"in clear (an older version's)", preferenceText("AB12CD34", "pass1234"), std::nullopt, true},
        {"no device code", preferenceText("", "pass1234"), std::nullopt, false},
        {"no password", preferenceText("AB12CD34", ""), std::nullopt, false},
        {"not JSON", "{\"deskUserUuid\":", std::nullopt, false},
        {"nested too deeply", QByteArray(5000, '['), std::nullopt, false},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        const std::optional<StoredAccount> account = accountInPreferences(item.preferences, item.key);
        ASSERT_EQ(account.has_value(), item.found);
        if (account) {
            EXPECT_EQ(account->deskUserUuid, "AB12CD34");
            EXPECT_EQ(account->deskUserPassword, "pass1234");
        }
    }
}

class StoredAccountTest : public test::AgentTest {
protected:
    QString folderOf(const test::ThrowawayUser &holder) const { return holder.home() + "/.config/zarvodesk"; }
    void keep(const test::ThrowawayUser &holder, const QString &code, const QString &password)
    {
        Preferences preferences(folderOf(holder));
        test::run(preferences.write(CacheKey::deskUserUuid, code));
        test::run(preferences.write(CacheKey::deskUserPassword, password));
        holder.takeOwnership(holder.home() + "/.config");
    }

    test::ThrowawayUser user;
};

TEST_F(StoredAccountTest, TheUsersOwnAccountIsReadThroughTheNativeSide)
{
    LinuxDesktopChannel channel;
    EXPECT_THROW(test::run(channel.getUserAccount(user.uid())), NativeError);  // nothing kept yet

    keep(user, "AB12CD34", "pass1234");
    EXPECT_EQ(test::run(channel.getUserAccount(user.uid())),
              (QVariantMap{{"deskUserUuid", "AB12CD34"}, {"deskUserPassword", "pass1234"}}));

    // A key file the user broke opens nothing, and the service makes no new one.
    const QString key = folderOf(user) + "/preferences.key";
    ASSERT_TRUE(QFile::remove(key));
    EXPECT_EQ(test::run(channel.getUserAccount(user.uid())), QVariantMap());
    EXPECT_FALSE(QFile::exists(key));
}

// A user cannot make root read files the user could not: links to root's own preferences (holding
// another account) are followed with the user's rights and refused.
TEST_F(StoredAccountTest, LinksToFilesTheUserCannotReadAreRefused)
{
    const QString rootFolder = home() + "/root-preferences";
    {
        Preferences preferences(rootFolder);
        test::run(preferences.write(CacheKey::deskUserUuid, "ROOT0001"));
        test::run(preferences.write(CacheKey::deskUserPassword, "root-pw1"));
    }
    ASSERT_TRUE(QDir().mkpath(folderOf(user)));
    ASSERT_TRUE(QFile::link(rootFolder + "/preferences.json", folderOf(user) + "/preferences.json"));
    ASSERT_TRUE(QFile::link(rootFolder + "/preferences.key", folderOf(user) + "/preferences.key"));
    user.takeOwnership(user.home() + "/.config");

    const StoredAccountRead read = readStoredAccount(user.uid());
    EXPECT_FALSE(read.account.has_value());
    EXPECT_TRUE(read.error.contains("Permission denied")) << read.error.toStdString();
}

}  // namespace
}  // namespace zarvo
