#include "desk_config_api.h"

#include "http_request.h"

namespace zarvo {

QCoro::Task<Json> DeskConfigApi::fetchDeskConfigAdConfig()
{
    return HttpRequest::get(QStringLiteral("/desk_config/ad_config"), Json{{"field_a", "pc"}}, kAdConfigTimeout);
}

QCoro::Task<Json> DeskConfigApi::fetchDeskConfigRtcConfig(QString uuid, QString password)
{
    return HttpRequest::post(QStringLiteral("/desk_config/rtc_config"),
                             Json{{"uuid", toStd(uuid)}, {"password", toStd(password)}});
}

}  // namespace zarvo
