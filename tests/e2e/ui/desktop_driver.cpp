#include "desktop_driver.h"

#include <QPainter>
#include <QProcess>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zarvo::test {

QString DesktopDriver::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString DesktopDriver::xdotool(const QStringList &arguments) const
{
    return run(QStringLiteral("xdotool"), arguments);
}

QString DesktopDriver::clipboard() const
{
    return run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"});
}

QRect DesktopDriver::geometryOf(const QStringList &search) const
{
    const QStringList ids = xdotool(search).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (ids.isEmpty())
        return {};
    QRect geometry;
    for (const QString &line : xdotool({"getwindowgeometry", "--shell", ids.first()}).split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("X=")))
            geometry.moveLeft(value.toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            geometry.moveTop(value.toInt());
        else if (line.startsWith(QLatin1String("WIDTH=")))
            geometry.setWidth(value.toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            geometry.setHeight(value.toInt());
    }
    return geometry;
}

QRect DesktopDriver::visibleWindow(const QString &title) const
{
    return geometryOf({"search", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')});
}

QRect DesktopDriver::windowOfInstance(const QString &instance) const
{
    return geometryOf({"search", "--classname", QLatin1Char('^') + instance + QLatin1Char('$')});
}

bool DesktopDriver::windowManagerRuns() const
{
    return run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains(QLatin1String("window id"));
}

void DesktopDriver::lowerUnmanagedWindows() const
{
    Display *connection = XOpenDisplay(m_display.toLocal8Bit().constData());
    if (!connection)
        return;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) {
        for (unsigned index = 0; index < count; ++index) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(connection, children[index], &attributes) && attributes.override_redirect &&
                attributes.map_state == IsViewable)
                XLowerWindow(connection, children[index]);
        }
        XFree(children);
    }
    XSync(connection, False);
    XCloseDisplay(connection);
}

void DesktopDriver::click(QPoint where, int button) const
{
    xdotool({"mousemove", "--sync", QString::number(where.x()), QString::number(where.y())});
    xdotool({"click", QString::number(button)});
}

void DesktopDriver::key(const QString &keys) const
{
    xdotool({"key", keys});
}

void DesktopDriver::type(const QString &text) const
{
    xdotool({"type", "--delay", "40", text});
}

QImage DesktopDriver::grab(QRect region) const
{
    Display *connection = XOpenDisplay(m_display.toLocal8Bit().constData());
    if (!connection)
        return {};
    const Window root = DefaultRootWindow(connection);
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection, root, &attributes);
    const QRect screen(0, 0, attributes.width, attributes.height);
    region = region.isEmpty() ? screen : region.intersected(screen);
    XImage *shot = region.isEmpty() ? nullptr
                                    : XGetImage(connection, root, region.x(), region.y(), unsigned(region.width()),
                                                unsigned(region.height()), AllPlanes, ZPixmap);
    QImage image;
    if (shot && shot->bits_per_pixel == 32) {
        const QImage part(reinterpret_cast<const uchar *>(shot->data), shot->width, shot->height, shot->bytes_per_line,
                          QImage::Format_RGB32);
        if (region == screen) {
            image = part.copy();
        } else {
            image = QImage(screen.size(), QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter(&image).drawImage(region.topLeft(), part);
        }
    }
    if (shot)
        XDestroyImage(shot);
    XCloseDisplay(connection);
    return image;
}

namespace {

void forEachPixelNear(const QImage &image, QRect area, QColor colour, int tolerance,
                      const std::function<void(int x, int y)> &found)
{
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance &&
                qAbs(qBlue(pixel) - colour.blue()) <= tolerance)
                found(x, y);
        }
    }
}

}  // namespace

int pixelsNear(const QImage &image, QRect area, QColor colour, int tolerance)
{
    int count = 0;
    forEachPixelNear(image, area, colour, tolerance, [&count](int, int) { ++count; });
    return count;
}

QRect boundsNear(const QImage &image, QRect area, QColor colour, int tolerance)
{
    QRect bounds;
    forEachPixelNear(image, area, colour, tolerance, [&bounds](int x, int y) { bounds |= QRect(x, y, 1, 1); });
    return bounds;
}

double brightness(const QImage &image, QRect area)
{
    const QRect clipped = area.intersected(image.rect());
    if (clipped.isEmpty())
        return 0;
    double sum = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            sum += qGray(image.pixel(x, y));
    }
    return sum / (double(clipped.width()) * clipped.height());
}

}  // namespace zarvo::test
