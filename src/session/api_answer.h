#pragma once

#include "core/json.h"

#include <stdexcept>

namespace zarvo {

// The `code` of an API answer {code, data, msg}; throws when the answer has none.
inline int apiCode(const Json &answer)
{
    if (!answer.is_object() || !answer.contains("code") || !answer["code"].is_number_integer())
        throw std::runtime_error("the server's answer has no code");
    return answer["code"].get<int>();
}

// The `msg` of an API answer, "" when it has none.
inline QString apiMessage(const Json &answer)
{
    if (answer.is_object() && answer.contains("msg") && answer["msg"].is_string())
        return toQString(answer["msg"]);
    return {};
}

}  // namespace zarvo
