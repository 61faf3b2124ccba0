#pragma once

struct _XDisplay;

namespace zarvo {

struct DesktopContext;

// Throws NativeError when the desktop's connection (`display`) offers no XTEST, the extension every
// injection goes through. Asked once per connection.
void requireXTest(DesktopContext &desktop, _XDisplay *display);

// Ends one injection: sends the queued requests and tells whoever watches injected input.
void finishInjection(DesktopContext &desktop, _XDisplay *display);

}  // namespace zarvo
