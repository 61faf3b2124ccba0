#pragma once

#include "core/json.h"
#include "core/masking.h"

#include <QString>

namespace zarvo {

// A text member of a payload, "" when the payload is not an object or the member is not a text.
inline QString textOf(const Json &object, const char *member)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(member);
    return found != object.end() && found->is_string() ? toQString(*found) : QString();
}

// A member of an object, null when the object is not one or has no such member.
inline Json memberOf(const Json &object, const char *member)
{
    if (!object.is_object())
        return Json();
    const auto found = object.find(member);
    return found != object.end() ? *found : Json();
}

// The payload of a signalling event: its first argument, null when there is none.
inline Json firstArgument(const Json &arguments)
{
    return arguments.is_array() && !arguments.empty() ? arguments[0] : Json();
}

// A payload as it may be printed: compact, with every credential masked.
inline QString shown(const Json &payload)
{
    return dumpCompact(maskCredentials(payload));
}

// A text member that must be there; throws otherwise.
inline QString requiredText(const Json &object, const char *member)
{
    const Json &value = object.at(member);
    if (!value.is_string())
        throw std::runtime_error(std::string(member) + " is not a text");
    return toQString(value);
}

}  // namespace zarvo
