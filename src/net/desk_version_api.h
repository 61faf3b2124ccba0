#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

namespace zarvo {

// The update check.
class DeskVersionApi {
public:
    // GET /desk_version/check?version&type=pellimVersionConfig; `data`: the version record.
    static QCoro::Task<Json> fetchDeskVersionCheck(QString version);
};

}  // namespace zarvo
