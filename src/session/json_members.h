#pragma once

#include "core/json.h"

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

// A text member that must be there; throws otherwise.
inline QString requiredText(const Json &object, const char *member)
{
    const Json &value = object.at(member);
    if (!value.is_string())
        throw std::runtime_error(std::string(member) + " is not a text");
    return toQString(value);
}

}  // namespace zarvo
