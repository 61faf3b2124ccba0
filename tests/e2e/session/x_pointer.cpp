#include "x_pointer.h"

#include <X11/Xlib.h>

namespace zarvo::test {

QPoint pointerPosition(const QString &display)
{
    Display *connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return {-1, -1};
    Window root = 0;
    Window child = 0;
    int x = -1;
    int y = -1;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(connection, DefaultRootWindow(connection), &root, &child, &x, &y, &windowX, &windowY, &mask);
    XCloseDisplay(connection);
    return {x, y};
}

}  // namespace zarvo::test
