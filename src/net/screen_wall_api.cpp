#include "screen_wall_api.h"

#include "http_request.h"

namespace zarvo {

QCoro::Task<Json> ScreenWallApi::fetchScreenWallConfig(QString uuid)
{
    return HttpRequest::get(QStringLiteral("/screen_wall/config"), Json{{"uuid", toStd(uuid)}});
}

QCoro::Task<Json> ScreenWallApi::fetchScreenWallSetImg(QString uuid, QString password, QString base64, QString url)
{
    return HttpRequest::post(
        QStringLiteral("/screen_wall/set_img"),
        Json{{"uuid", toStd(uuid)}, {"password", toStd(password)}, {"base64", toStd(base64)}, {"url", toStd(url)}});
}

}  // namespace zarvo
