#pragma once

#include "core/json.h"

#include <QString>

namespace zarvo::field {

// Strict readers of a command's `data` members. Each throws std::invalid_argument naming the member
// when `data` is not an object or the member is absent or of another type.

// The member as received; null when absent. `data` must be an object.
const Json &of(const Json &data, const char *name);
// An integer in the range of qint64, or of int.
qint64 integer64(const Json &data, const char *name);
int integer(const Json &data, const char *name);
// A real as written on the wire: with a fraction or an exponent (0 is refused, 0.0 passes).
double real(const Json &data, const char *name);
// Any number, integer or real.
double number(const Json &data, const char *name);
bool boolean(const Json &data, const char *name);
QString text(const Json &data, const char *name);

}  // namespace zarvo::field
