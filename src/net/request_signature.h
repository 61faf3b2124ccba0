#pragma once

#include "core/json.h"

#include <QString>

namespace zarvo {

// Request signing shared with the API server: the body's members plus the signing secret, sorted at
// the top level by UTF-16 code units, as compact JSON, followed by the nonce and the timestamp digits;
// the signature is the MD5 of that text in lower-case hex. The secret comes from the deployment
// settings and never leaves this file's functions.

// The members of `object` in ascending order of their keys, compared as UTF-16 code units (so a key
// above U+FFFF sorts by its surrogates, as the server sorts). Nested values keep their own order.
Json sortObjKey(const Json &object);

// The exact text that is hashed. Throws std::invalid_argument when `params` is not an object.
std::string signingText(const Json &params, const QString &secret, const QString &nonce, qint64 timestamp);

// A copy of `params` with the member "sign" added. Throws std::invalid_argument when `params` is not
// an object.
Json handleSign(const Json &params, const QString &nonce, qint64 timestamp);

// MD5 of the bytes, as 32 lower-case hex digits.
QString md5Hex(const std::string &bytes);

}  // namespace zarvo
