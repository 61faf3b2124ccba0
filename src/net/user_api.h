#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

namespace zarvo {

// The device account: device code and connection password.
class UserApi {
public:
    // POST /desk_user/login {uuid, password}.
    static QCoro::Task<Json> fetchDeskUserLogin(QString uuid, QString password);
    // POST /desk_user/register {uuid, password}.
    static QCoro::Task<Json> fetchDeskUserRegister(QString uuid, QString password);
    // PUT /desk_user/update_by_uuid {uuid, password, new_password}.
    static QCoro::Task<Json> fetchDeskUserUpdateByUuid(QString uuid, QString password, QString newPassword);
};

}  // namespace zarvo
