#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

namespace zarvo {

// Upload credentials for the object storage of screen-wall pictures.
class TencentcloudCosApi {
public:
    // Every screen-wall object lives under this prefix.
    static constexpr const char *kPrefix = "zarvo-desk/img/";

    // GET /tencentcloud_cos/screenwall_sts?uuid&password&prefix&key, `key` being the prefix followed by
    // `objectPath`; `data`: {cosHost, cosKey, authorization, securityToken}.
    static QCoro::Task<Json> getTencentcloudCosSts(QString uuid, QString password, QString objectPath);
};

}  // namespace zarvo
