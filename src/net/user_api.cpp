#include "user_api.h"

#include "http_request.h"

namespace zarvo {

namespace {
Json account(const QString &uuid, const QString &password)
{
    return Json{{"uuid", toStd(uuid)}, {"password", toStd(password)}};
}
}  // namespace

QCoro::Task<Json> UserApi::fetchDeskUserLogin(QString uuid, QString password)
{
    return HttpRequest::post(QStringLiteral("/desk_user/login"), account(uuid, password));
}

QCoro::Task<Json> UserApi::fetchDeskUserRegister(QString uuid, QString password)
{
    return HttpRequest::post(QStringLiteral("/desk_user/register"), account(uuid, password));
}

QCoro::Task<Json> UserApi::fetchDeskUserUpdateByUuid(QString uuid, QString password, QString newPassword)
{
    Json body = account(uuid, password);
    body["new_password"] = toStd(newPassword);
    return HttpRequest::put(QStringLiteral("/desk_user/update_by_uuid"), std::move(body));
}

}  // namespace zarvo
