#include "cache_key.h"

namespace zarvo {

QString cacheKeyName(CacheKey key)
{
    switch (key) {
    case CacheKey::isSystemRun: return QStringLiteral("isSystemRun");
    case CacheKey::deskUserUuid: return QStringLiteral("deskUserUuid");
    case CacheKey::deskUserPassword: return QStringLiteral("deskUserPassword");
    case CacheKey::todaylock: return QStringLiteral("todaylock");
    case CacheKey::useCustomTurn: return QStringLiteral("useCustomTurn");
    case CacheKey::turnUrls: return QStringLiteral("turnUrls");
    case CacheKey::turnUsername: return QStringLiteral("turnUsername");
    case CacheKey::turnCredential: return QStringLiteral("turnCredential");
    case CacheKey::useCustomApi: return QStringLiteral("useCustomApi");
    case CacheKey::api: return QStringLiteral("api");
    case CacheKey::useCustomWss: return QStringLiteral("useCustomWss");
    case CacheKey::wss: return QStringLiteral("wss");
    case CacheKey::powerBoot: return QStringLiteral("powerBoot");
    }
    return {};
}

bool isProtectedKey(CacheKey key)
{
    return key == CacheKey::deskUserPassword || key == CacheKey::turnCredential;
}

}  // namespace zarvo
