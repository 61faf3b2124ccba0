#include "x11_input.h"

#include "desktop_context.h"
#include "platform/native_error.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zarvo {

void requireXTest(DesktopContext &desktop, _XDisplay *display)
{
    // The question is a round trip: asked for every event, each injection waited for the X server,
    // behind whatever it was doing for other clients (the screen capture's grabs among them).
    const quint64 connection = desktop.x11.generation();
    if (desktop.xtestConfirmedOn == connection)
        return;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        throw NativeError(QStringLiteral("the X server offers no XTEST extension for input"));
    desktop.xtestConfirmedOn = connection;
}

void finishInjection(DesktopContext &desktop, _XDisplay *display)
{
    XFlush(display);
    if (desktop.afterInput)
        desktop.afterInput(display);
}

}  // namespace zarvo
