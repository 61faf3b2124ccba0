#pragma once

struct _XDisplay;

namespace zarvo {

struct DesktopContext;

// Throws NativeError when the display offers no XTEST, the extension every injection goes through.
void requireXTest(_XDisplay *display);

// Ends one injection: sends the queued requests and tells whoever watches injected input.
void finishInjection(DesktopContext &desktop, _XDisplay *display);

}  // namespace zarvo
