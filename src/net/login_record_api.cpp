#include "login_record_api.h"

#include "http_request.h"

namespace zarvo {

QCoro::Task<Json> LoginRecordApi::fetchLoginRecordCreate(LoginRecord record)
{
    Json body{{"uuid", toStd(record.uuid)},
              {"system", toStd(record.system)},
              {"brand", toStd(record.brand)},
              {"model", toStd(record.model)}};
    if (record.userAgent)
        body["user_agent"] = toStd(*record.userAgent);
    return HttpRequest::post(QStringLiteral("/login_record/create"), std::move(body));
}

}  // namespace zarvo
