#include "user_account.h"

#include "core/cache_key.h"
#include "core/credential_protector.h"
#include "core/preference_file.h"
#include "user_files.h"

#include <pwd.h>

namespace zarvo {

namespace {

constexpr qint64 kLargestPreferences = 1 << 16;
constexpr qint64 kLargestKey = 64;

}  // namespace

std::optional<StoredAccount> accountInPreferences(const QByteArray &preferences, const std::optional<QByteArray> &key)
{
    const QMap<QString, QString> values = preferenceValues(preferences);
    const QString uuidName = cacheKeyName(CacheKey::deskUserUuid);
    const QString passwordName = cacheKeyName(CacheKey::deskUserPassword);
    const QString uuid = values.value(uuidName);
    const QString stored = values.value(passwordName);
    if (uuid.isEmpty() || stored.isEmpty())
        return std::nullopt;
    std::optional<QString> password = stored;
    if (CredentialProtector::isProtected(stored))
        password = key ? CredentialProtector::unprotectWith(*key, stored, passwordName) : std::nullopt;
    if (!password || password->isEmpty())
        return std::nullopt;
    return StoredAccount{uuid, *password};
}

StoredAccountRead readStoredAccount(uid_t uid)
{
    passwd entry{};
    passwd *account = nullptr;
    char buffer[4096];
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &account) != 0 || !account)
        return {std::nullopt, QStringLiteral("uid %1 has no account entry").arg(uid)};
    const QString folder = QString::fromLocal8Bit(account->pw_dir) + QStringLiteral("/.config/zarvodesk/");
    const FileRead preferences = readFileAsUser(uid, folder + QStringLiteral("preferences.json"), kLargestPreferences);
    if (!preferences.bytes)
        return {std::nullopt, preferences.error};
    // A password kept in clear (an older version's) needs no key.
    const FileRead key = readFileAsUser(uid, folder + QStringLiteral("preferences.key"), kLargestKey);
    return {accountInPreferences(*preferences.bytes, key.bytes), QString()};
}

}  // namespace zarvo
