#pragma once

#include "core/json.h"
#include "http_transport.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace zarvo {

// Where one picture may be written, as the credential request hands it out.
struct CosUploadTarget {
    QString cosHost;        // the bucket's host name
    QString cosKey;         // the object path to write
    QString authorization;  // the signed authorisation text
    QString securityToken;  // the temporary token
};

// Upload credentials for the object storage of screen-wall pictures, and the upload itself.
class TencentcloudCosApi {
public:
    // Every screen-wall object lives under this prefix.
    static constexpr const char *kPrefix = "zarvo-desk/img/";

    // GET /tencentcloud_cos/screenwall_sts?uuid&password&prefix&key, `key` being the prefix followed by
    // `objectPath`; `data`: {cosHost, cosKey, authorization, securityToken}.
    static QCoro::Task<Json> getTencentcloudCosSts(QString uuid, QString password, QString objectPath);

    // PUT https://<cosHost>/<cosKey> with the picture as image/jpeg, through the plain client (no
    // signature, no identification headers), 5 s limits for connecting, sending and receiving.
    static QCoro::Task<HttpExchange> putObject(CosUploadTarget target, QByteArray bytes);
};

}  // namespace zarvo
