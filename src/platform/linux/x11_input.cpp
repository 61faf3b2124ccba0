#include "x11_input.h"

#include "desktop_context.h"
#include "platform/native_error.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zarvo {

void requireXTest(_XDisplay *display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        throw NativeError(QStringLiteral("the X server offers no XTEST extension for input"));
}

void finishInjection(DesktopContext &desktop, _XDisplay *display)
{
    XFlush(display);
    if (desktop.afterInput)
        desktop.afterInput(display);
}

}  // namespace zarvo
