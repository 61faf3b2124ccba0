#pragma once

#include "core/json.h"

#include <QString>

namespace zarvo {

// A viewer-supplied value in the text form the tuning operations read: texts as they are,
// integers in digits (30 -> "30"), reals always with a fraction or exponent (2.0 -> "2.0",
// 1.5 -> "1.5"), null -> "null", lists as "[a, b]" and maps as "{k: v, ...}".
QString textForm(const Json &value);

}  // namespace zarvo
