#include "desk_version_api.h"

#include "api_names.h"
#include "http_request.h"

namespace zarvo {

QCoro::Task<Json> DeskVersionApi::fetchDeskVersionCheck(QString version)
{
    return HttpRequest::get(QStringLiteral("/desk_version/check"),
                            Json{{"version", toStd(version)}, {"type", toStd(DeskConfigKey::pellimVersionConfig)}});
}

}  // namespace zarvo
