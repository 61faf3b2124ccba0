#pragma once

#include "core/json.h"

#include <map>

namespace zarvo {

// The viewer's key codes (0 to 136, no 45) to Windows virtual-key codes. Built once, never changed.
const std::map<int, int> &keyToWinMap();

// The virtual-key code of one viewer key code, compared by numeric value (12 and 12.0 are the
// same key). Throws std::out_of_range for a code without an entry, including texts and fractions.
int handleKeyCode(const Json &code);

}  // namespace zarvo
