#include "burying_point_api.h"

#include "http_request.h"

namespace zarvo {

QCoro::Task<Json> BuryingPointApi::fetchBuryingPointCreate(QString uuid, Json fieldA, Json fieldB, Json fieldC)
{
    return HttpRequest::post(QStringLiteral("/burying_point/create"), Json{{"type", "ad-click"},
                                                                           {"uuid", toStd(uuid)},
                                                                           {"field_a", std::move(fieldA)},
                                                                           {"field_b", std::move(fieldB)},
                                                                           {"field_c", std::move(fieldC)}});
}

}  // namespace zarvo
