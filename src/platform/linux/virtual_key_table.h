#pragma once

namespace zarvo {

// The X keysym for a Windows virtual-key code, for every code the viewer's key map produces (0 is
// "no key" and has none). 0 (NoSymbol) for a code outside the table.
unsigned long keysymForVirtualKey(int virtualKey);

}  // namespace zarvo
