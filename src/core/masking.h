#pragma once

#include "json.h"

#include <QString>

namespace zarvo {

inline constexpr const char *kMask = "******";

// The member names whose values never reach a log or console line.
bool isSecretMemberName(std::string_view name);

// Masks the values of secret members anywhere in a JSON value, including JSON texts nested inside
// string values (the bridge and signalling payloads carry such texts).
Json maskCredentials(const Json &value);

// The same for a text: a JSON text is masked member by member; any other text has each
// "member":"value" fragment of a secret member masked, at whatever level of escaping it sits.
QString maskCredentials(const QString &text);

}  // namespace zarvo
