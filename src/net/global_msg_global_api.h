#pragma once

#include "core/json.h"

#include <QCoroTask>

namespace zarvo {

// Messages shown on the home screen.
class GlobalMsgGlobalApi {
public:
    // GET /global_msg/global?orderName=priority&orderBy=desc&show=0; `data`: the message records.
    static QCoro::Task<Json> fetchGlobalMsgGlobal();
};

}  // namespace zarvo
