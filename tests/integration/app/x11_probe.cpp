#include "x11_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zarvo::test {

X11Probe::X11Probe(const QString &display) : m_display(XOpenDisplay(display.toLocal8Bit().constData())) {}

X11Probe::~X11Probe()
{
    if (m_display)
        XCloseDisplay(m_display);
}

QList<X11Window> X11Probe::topLevelWindows() const
{
    QList<X11Window> windows;
    if (!m_display)
        return windows;
    Window root = DefaultRootWindow(m_display);
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, root, &rootReturn, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, children[i], &attributes))
            continue;
        char *name = nullptr;
        XFetchName(m_display, children[i], &name);
        windows.append({QString::fromUtf8(name ? name : ""),
                        QRect(attributes.x, attributes.y, attributes.width, attributes.height),
                        attributes.map_state == IsViewable});
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return windows;
}

QImage X11Probe::screenshot() const
{
    if (!m_display)
        return {};
    Window root = DefaultRootWindow(m_display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, root, &attributes);
    XImage *image =
        XGetImage(m_display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage copy(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x)
            copy.setPixel(x, y, QRgb(XGetPixel(image, x, y)) | 0xff000000u);
    }
    XDestroyImage(image);
    return copy;
}

}  // namespace zarvo::test
