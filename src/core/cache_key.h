#pragma once

#include <QString>

namespace zarvo {

// The preference keys; each key's name is also its stored text.
enum class CacheKey {
    isSystemRun,
    deskUserUuid,
    deskUserPassword,
    todaylock,
    useCustomTurn,
    turnUrls,
    turnUsername,
    turnCredential,
    useCustomApi,
    api,
    useCustomWss,
    wss,
    powerBoot,
};

QString cacheKeyName(CacheKey key);

// The keys whose values are kept protected at rest.
bool isProtectedKey(CacheKey key);

}  // namespace zarvo
