#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zarvo {

struct LoginRecord {
    QString uuid;
    QString system;
    QString brand;
    QString model;
    std::optional<QString> userAgent;  // the whole device information as JSON text, on the first record only
};

// The daily record of a device's log-in.
class LoginRecordApi {
public:
    // POST /login_record/create {uuid, system, brand, model[, user_agent]}.
    static QCoro::Task<Json> fetchLoginRecordCreate(LoginRecord record);
};

}  // namespace zarvo
