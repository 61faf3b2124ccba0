#include "tencentcloud_cos_api.h"

#include "http_request.h"

#include <QUrl>

namespace zarvo {

QCoro::Task<Json> TencentcloudCosApi::getTencentcloudCosSts(QString uuid, QString password, QString objectPath)
{
    return HttpRequest::get(QStringLiteral("/tencentcloud_cos/screenwall_sts"),
                            Json{{"uuid", toStd(uuid)},
                                 {"password", toStd(password)},
                                 {"prefix", kPrefix},
                                 {"key", kPrefix + toStd(objectPath)}});
}

QCoro::Task<HttpExchange> TencentcloudCosApi::putObject(CosUploadTarget target, QByteArray bytes)
{
    WireRequest request;
    request.method = QByteArrayLiteral("PUT");
    request.url.setScheme(QStringLiteral("https"));
    request.url.setAuthority(target.cosHost);
    request.url.setPath(QLatin1Char('/') + target.cosKey);
    // Host and Content-Length are the client's own, from the URL and the body.
    request.headers = {{QByteArrayLiteral("Authorization"), target.authorization.toUtf8()},
                       {QByteArrayLiteral("x-cos-security-token"), target.securityToken.toUtf8()}};
    request.body = std::move(bytes);
    request.contentType = QByteArrayLiteral("image/jpeg");
    return sendOverNetwork(std::move(request));
}

}  // namespace zarvo
