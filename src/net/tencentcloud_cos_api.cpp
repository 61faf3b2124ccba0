#include "tencentcloud_cos_api.h"

#include "http_request.h"

namespace zarvo {

QCoro::Task<Json> TencentcloudCosApi::getTencentcloudCosSts(QString uuid, QString password, QString objectPath)
{
    return HttpRequest::get(QStringLiteral("/tencentcloud_cos/screenwall_sts"),
                            Json{{"uuid", toStd(uuid)},
                                 {"password", toStd(password)},
                                 {"prefix", kPrefix},
                                 {"key", kPrefix + toStd(objectPath)}});
}

}  // namespace zarvo
