#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace zarvo {

// Server configuration: advertisements and the encrypted TURN settings.
class DeskConfigApi {
public:
    // The only request with its own, shorter limit: the launch screen must not wait long for it.
    static constexpr std::chrono::milliseconds kAdConfigTimeout{3000};

    // GET /desk_config/ad_config?field_a=pc; `data`: the advertisement records.
    static QCoro::Task<Json> fetchDeskConfigAdConfig();
    // POST /desk_config/rtc_config {uuid, password}; `data`: {encryptData, iv} (see decryptCBC).
    static QCoro::Task<Json> fetchDeskConfigRtcConfig(QString uuid, QString password);
};

}  // namespace zarvo
