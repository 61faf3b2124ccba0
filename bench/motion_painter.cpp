#include "motion_painter.h"

#include <QRandomGenerator>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace zarvo::bench {

namespace {

// How far the noise moves each frame, and the extra width of the pixmap it moves over.
constexpr int kStep = 16;
constexpr int kTravel = 512;

}  // namespace

struct MotionPainter::X {
    Display *display = nullptr;
    Window window = 0;
    Pixmap noise = 0;
    GC gc = nullptr;
    int width = 0;
    int height = 0;
};

MotionPainter::MotionPainter(const QString &displayName, QRect area, std::chrono::milliseconds interval)
    : m_x(std::make_unique<X>())
{
    Display *display = m_x->display = XOpenDisplay(displayName.toLocal8Bit().constData());
    if (!display)
        return;
    const int screen = DefaultScreen(display);
    if (area.isEmpty())
        area = QRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
    m_x->width = area.width();
    m_x->height = area.height();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    m_x->window = XCreateWindow(display, DefaultRootWindow(display), area.x(), area.y(), unsigned(m_x->width),
                                unsigned(m_x->height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect, &attributes);
    m_x->gc = XCreateGC(display, m_x->window, 0, nullptr);
    const int noiseWidth = m_x->width + kTravel;
    m_x->noise = XCreatePixmap(display, m_x->window, unsigned(noiseWidth), unsigned(m_x->height),
                               unsigned(DefaultDepth(display, screen)));
    XImage *image = XCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                 ZPixmap, 0, nullptr, unsigned(noiseWidth), unsigned(m_x->height), 32, 0);
    image->data = static_cast<char *>(std::malloc(std::size_t(image->bytes_per_line) * std::size_t(m_x->height)));
    QRandomGenerator random(11);
    random.fillRange(reinterpret_cast<quint32 *>(image->data), qsizetype(image->bytes_per_line / 4) * m_x->height);
    XPutImage(display, m_x->noise, m_x->gc, image, 0, 0, 0, 0, unsigned(noiseWidth), unsigned(m_x->height));
    XDestroyImage(image);
    XSync(display, False);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { paint(); });
}

MotionPainter::~MotionPainter()
{
    if (!m_x->display)
        return;
    XFreePixmap(m_x->display, m_x->noise);
    XFreeGC(m_x->display, m_x->gc);
    XDestroyWindow(m_x->display, m_x->window);
    XCloseDisplay(m_x->display);
}

bool MotionPainter::ok() const
{
    return m_x->display != nullptr;
}

void MotionPainter::start()
{
    XMapRaised(m_x->display, m_x->window);
    paint();
    m_timer.start();
}

void MotionPainter::stop()
{
    m_timer.stop();
    XUnmapWindow(m_x->display, m_x->window);
    XSync(m_x->display, False);
}

void MotionPainter::paint()
{
    const int offset = (m_frame++ * kStep) % kTravel;
    XCopyArea(m_x->display, m_x->noise, m_x->window, m_x->gc, offset, 0, unsigned(m_x->width), unsigned(m_x->height), 0,
              0);
    XFlush(m_x->display);
}

}  // namespace zarvo::bench
