#include "device_account.h"

#include "core/cache_key.h"
#include "core/preferences.h"
#include "wait.h"

namespace zarvo::test {

void storeDeviceAccount(const QString &directory, const QString &code, const QString &password)
{
    Preferences preferences(directory);
    run(preferences.write(CacheKey::deskUserUuid, code));
    run(preferences.write(CacheKey::deskUserPassword, password));
}

void storeDeviceAccount(const ThrowawayUser &user, const QString &code, const QString &password)
{
    const QString config = user.home() + QStringLiteral("/.config");
    storeDeviceAccount(config + QStringLiteral("/zarvodesk"), code, password);
    user.takeOwnership(config);
}

}  // namespace zarvo::test
