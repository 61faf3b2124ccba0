#include "app/preference_follower.h"

#include "core/async.h"
#include "core/cache_key.h"
#include "core/preferences.h"
#include "session/account_presence.h"
#include "ui/settings/setting_state.h"

#include <algorithm>

namespace zarvo {

namespace {

bool anyOf(const QStringList &names, std::initializer_list<CacheKey> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&names](CacheKey key) { return names.contains(cacheKeyName(key)); });
}

}  // namespace

PreferenceFollower::PreferenceFollower(AccountPresence &account, SettingState &settings, QObject *parent)
    : QObject(parent), m_account(account), m_settings(settings), m_watcher(Preferences::instance())
{
    connect(&m_watcher, &PreferencesWatcher::changed, this, &PreferenceFollower::follow);
}

void PreferenceFollower::follow(const QStringList &names)
{
    if (anyOf(names, {CacheKey::deskUserUuid, CacheKey::deskUserPassword}))
        detach(m_account.handleUserCache());
    if (anyOf(names,
              {CacheKey::useCustomTurn, CacheKey::turnUrls, CacheKey::turnUsername, CacheKey::turnCredential,
               CacheKey::useCustomApi, CacheKey::api, CacheKey::useCustomWss, CacheKey::wss, CacheKey::powerBoot}))
        m_settings.runInitSteps();
}

}  // namespace zarvo
