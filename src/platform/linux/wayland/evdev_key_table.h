#pragma once

namespace zarvo::wayland {

// The evdev key code (linux/input-event-codes.h) of the key a Windows virtual-key code names, for every
// code the viewer's key map produces, as keysymForVirtualKey does for X. A compositor takes keys by
// their place on the keyboard and applies the session's layout, so the code is the key's place on a US
// keyboard (the letter keys, the digit row, the keys beside them). 0 (KEY_RESERVED) for a code outside
// the table, and for Clear, which has no place on a PC keyboard.
int evdevKeyForVirtualKey(int virtualKey);

}  // namespace zarvo::wayland
