#include "global_msg_global_api.h"

#include "http_request.h"

namespace zarvo {

QCoro::Task<Json> GlobalMsgGlobalApi::fetchGlobalMsgGlobal()
{
    return HttpRequest::get(QStringLiteral("/global_msg/global"),
                            Json{{"orderName", "priority"}, {"orderBy", "desc"}, {"show", 0}});
}

}  // namespace zarvo
