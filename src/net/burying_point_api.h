#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

namespace zarvo {

// Click tracking.
class BuryingPointApi {
public:
    // POST /burying_point/create {type: "ad-click", uuid, field_a, field_b, field_c}: for an
    // advertisement its id, kind and field_e; for a link in a message its id, type and title. The
    // fields are texts or numbers as the clicked record holds them ("" when missing).
    static QCoro::Task<Json> fetchBuryingPointCreate(QString uuid, Json fieldA, Json fieldB, Json fieldC);
};

}  // namespace zarvo
