#include "screen_feed.h"
#include "core/log.h"
#include "core/thinned_count.h"
#include "screen_image.h"
#include "x11_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace zarvo {

namespace {

QString describe(const QRect &rect)
{
    return QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

[[noreturn]] void fail(const QString &message)
{
    throw ScreenFeedError(message.toStdString());
}

// Premultiplied ARGB over 32-bit pixels with blue in the lowest byte.
void blendPixel(std::uint32_t source, std::uint32_t &target)
{
    const std::uint32_t alpha = source >> 24;
    if (alpha == 0)
        return;
    if (alpha == 255) {
        target = source;
        return;
    }
    std::uint32_t blended = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t over = (source >> shift) & 0xff;
        const std::uint32_t under = (target >> shift) & 0xff;
        blended |= std::min<std::uint32_t>(255, over + under * (255 - alpha) / 255) << shift;
    }
    target = blended;
}

}  // namespace

struct ScreenFeed::X {
    DisplayHandle display;
    Window root = 0;
    QRect rect;
    int damageEventBase = 0;
    int fixesEventBase = 0;
    Damage damage = 0;
    XserverRegion damagedParts = 0;
    std::unique_ptr<ScreenImage> image;     // goes before the display
    std::unique_ptr<ScreenImage> compared;  // the whole rectangle again, for Rows::Compared
    ThinnedCount undamagedChanges;
    int wakeFd = -1;

    bool showPointer = false;
    int inputOpcode = -1;
    bool motionEvents = false;                   // the server tells of pointer motion
    bool pointerMoved = true;                    // since it was last asked where the pointer is
    std::vector<std::uint32_t> pointerPixels;    // premultiplied ARGB
    QRect pointerImage;                          // its size, the hot spot at the origin
    QPoint pointerAt{INT_MIN / 2, INT_MIN / 2};  // on the root window
    QRect pointerDrawn;                          // in the rectangle: where the last picture has it

    int changedTop = INT_MAX;  // rows of the rectangle changed since the last grab
    int changedBottom = INT_MIN;

    ~X()
    {
        if (wakeFd >= 0)
            close(wakeFd);
        compared.reset();
        image.reset();
        if (display && !displayLost(display.get())) {
            if (damage)
                XDamageDestroy(display.get(), damage);
            if (damagedParts)
                XFixesDestroyRegion(display.get(), damagedParts);
            XSync(display.get(), False);
        }
    }

    bool changed() const { return changedTop < changedBottom; }
    void markRows(const QRect &area)
    {
        const int top = std::max(area.top(), 0);
        const int bottom = std::min(area.bottom() + 1, rect.height());
        if (area.isEmpty() || top >= bottom)
            return;
        changedTop = std::min(changedTop, top);
        changedBottom = std::max(changedBottom, bottom);
    }
    // Where the pointer is in the rectangle (clipped to it).
    QRect pointerArea() const
    {
        return pointerImage.translated(pointerAt - rect.topLeft()).intersected(QRect(QPoint(0, 0), rect.size()));
    }
    void fetchPointerImage()
    {
        XFixesCursorImage *cursor = XFixesGetCursorImage(display.get());
        if (!cursor)
            return;
        pointerImage = QRect(-cursor->xhot, -cursor->yhot, cursor->width, cursor->height);
        // XFixes hands the pixels as longs, whatever their width.
        pointerPixels.assign(cursor->pixels, cursor->pixels + std::size_t(cursor->width) * cursor->height);
        XFree(cursor);
    }
    void readPointer()
    {
        Window pointerRoot = 0;
        Window child = 0;
        QPoint at;
        QPoint inWindow;
        unsigned buttons = 0;
        if (!XQueryPointer(display.get(), root, &pointerRoot, &child, &at.rx(), &at.ry(), &inWindow.rx(),
                           &inWindow.ry(), &buttons) ||
            at == pointerAt)
            return;
        pointerAt = at;
        markRows(pointerArea());
    }
    // Pointer moves and changes of its image, damage events: all the rows they changed. No request
    // after the last look at Xlib's queue unless it marks a change: the caller would wait on the socket
    // with an event already read into the queue.
    void takeNews()
    {
        if (displayLost(display.get()))
            return;
        bool damaged = false;
        bool pointerChanged = false;
        do {
            // Where the pointer is only when it moved, or at every look where the server sends no motion.
            if (showPointer && (pointerMoved || !motionEvents)) {
                pointerMoved = false;
                readPointer();
            }
            while (XPending(display.get()) > 0) {
                XEvent event;
                XNextEvent(display.get(), &event);
                damaged |= event.type == damageEventBase + XDamageNotify;
                pointerChanged |= event.type == fixesEventBase + XFixesCursorNotify;
                pointerMoved |= event.type == GenericEvent && event.xcookie.extension == inputOpcode;
            }
        } while (showPointer && pointerMoved);
        if (pointerChanged) {
            fetchPointerImage();
            markRows(pointerArea());
        }
        if (damaged)
            takeDamage();
    }
    // Asks for the pointer's raw motion (XInput 2), so that a still pointer costs nothing; false where
    // the server has no XInput 2, which leaves the feed looking at every frame interval.
    bool selectPointerMotion()
    {
        int event = 0;
        int error = 0;
        int major = 2;
        int minor = 0;
        if (!XQueryExtension(display.get(), "XInputExtension", &inputOpcode, &event, &error) ||
            XIQueryVersion(display.get(), &major, &minor) != Success)
            return false;
        unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
        XISetMask(bits, XI_RawMotion);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        return XISelectEvents(display.get(), root, &mask, 1) == Success;
    }
    void takeDamage()
    {
        if (!damage)
            return;
        XDamageSubtract(display.get(), damage, None, damagedParts);
        int count = 0;
        XRectangle *parts = XFixesFetchRegion(display.get(), damagedParts, &count);
        for (int index = 0; index < count; ++index)
            markRows(QRect(parts[index].x, parts[index].y, parts[index].width, parts[index].height)
                         .intersected(rect)
                         .translated(-rect.topLeft()));
        if (parts)
            XFree(parts);
    }
    // Marks the rows that differ between the picture and the screen now, but for those the pointer is
    // drawn on (grabbed again anyway). Throws when the server gives no picture.
    void compareWithScreen()
    {
        // A pointer moved by a warp sends no motion: looked at here too.
        if (showPointer)
            readPointer();
        if (!compared)
            compared = openScreenImage(display.get(), rect.width(), rect.height()).image;
        if (!compared || !compared->grab(rect.x(), rect.y()))
            fail(displayLost(display.get()) ? QStringLiteral("the X server has gone away")
                                            : QStringLiteral("cannot grab the region ") + describe(rect));
        const auto rowBytes = std::size_t(rect.width()) * 4;
        int found = 0;
        for (int row = 0; row < rect.height(); ++row) {
            if (row >= pointerDrawn.top() && row <= pointerDrawn.bottom())
                continue;
            if (std::memcmp(image->pixels() + std::ptrdiff_t(row) * image->bytesPerLine(),
                            compared->pixels() + std::ptrdiff_t(row) * compared->bytesPerLine(), rowBytes) != 0) {
                markRows(QRect(0, row, 1, 1));
                ++found;
            }
        }
        if (found > 0 && undamagedChanges.add())
            zarvoPrint(QStringLiteral("screen change without damage"), QStringLiteral("%1: %2 rows (%3 times so far)")
                                                                           .arg(describe(rect))
                                                                           .arg(found)
                                                                           .arg(undamagedChanges.count()));
    }
    // Draws the pointer over rows [top, bottom) of the picture, which came clean from the server.
    void drawPointer(XImage &picture, int top, int bottom)
    {
        const QRect area = pointerArea();
        const QPoint origin = pointerAt - rect.topLeft() + pointerImage.topLeft();
        for (int row = std::max(area.top(), top); row < std::min(area.bottom() + 1, bottom); ++row) {
            auto *target =
                reinterpret_cast<std::uint32_t *>(picture.data + std::ptrdiff_t(row) * picture.bytes_per_line);
            const std::uint32_t *source =
                pointerPixels.data() + std::ptrdiff_t(row - origin.y()) * pointerImage.width();
            for (int column = area.left(); column <= area.right(); ++column)
                blendPixel(source[column - origin.x()], target[column]);
        }
        pointerDrawn = area;
    }
};

ScreenFeed::ScreenFeed(const QByteArray &displayName, const QRect &rect, bool showPointer)
    : m_x(std::make_unique<X>()), m_rect(rect)
{
    X &x = *m_x;
    x.rect = rect;
    x.display = openServedDisplay(displayName);
    if (!x.display)
        fail(QStringLiteral("cannot open the X display ") + QString::fromLocal8Bit(displayName));
    Display *display = x.display.get();
    x.root = DefaultRootWindow(display);
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Without DAMAGE the picture still comes: changes are found by comparison at the calm repeats.
    const bool damageReported =
        XDamageQueryExtension(display, &x.damageEventBase, &errorBase) && XDamageQueryVersion(display, &major, &minor);
    if (!XFixesQueryExtension(display, &x.fixesEventBase, &errorBase) || !XFixesQueryVersion(display, &major, &minor))
        fail(QStringLiteral("the X server has no XFIXES"));
    XWindowAttributes root{};
    XGetWindowAttributes(display, x.root, &root);
    if (rect.isEmpty() || !QRect(0, 0, root.width, root.height).contains(rect))
        fail(QStringLiteral("the region %1 is not on the %2x%3 screen")
                 .arg(describe(rect))
                 .arg(root.width)
                 .arg(root.height));
    OpenedScreenImage opened = openScreenImage(display, rect.width(), rect.height());
    if (!opened.image)
        fail(QStringLiteral("no image of the region ") + describe(rect) + QStringLiteral(": ") + opened.reason);
    zarvoPrint(QStringLiteral("screen capture path"),
               describe(rect) + QStringLiteral(": ") + opened.description() +
                   (damageReported ? QString() : QStringLiteral("; no DAMAGE: changes found by comparison")));
    x.image = std::move(opened.image);
    if (damageReported) {
        x.damage = XDamageCreate(display, x.root, XDamageReportNonEmpty);
        x.damagedParts = XFixesCreateRegion(display, nullptr, 0);
    }
    x.showPointer = showPointer;
    if (showPointer) {
        XFixesSelectCursorInput(display, x.root, XFixesDisplayCursorNotifyMask);
        x.fetchPointerImage();
        x.motionEvents = x.selectPointerMotion();
    }
    x.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (x.wakeFd < 0)
        fail(QStringLiteral("no event descriptor for the screen feed"));
}

ScreenFeed::~ScreenFeed() = default;

void ScreenFeed::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_x->wakeFd, &one, sizeof one);
}

namespace {

// Waits for `fds` (the last one the wake-up descriptor); true when woken.
bool waitOn(std::vector<pollfd> fds, std::chrono::milliseconds timeout)
{
    if (poll(fds.data(), fds.size(), int(std::max<std::int64_t>(0, timeout.count()))) <= 0 ||
        !(fds.back().revents & POLLIN))
        return false;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fds.back().fd, &count, sizeof count);
    return true;
}

}  // namespace

void ScreenFeed::sleep(std::chrono::microseconds timeout)
{
    waitOn({{m_x->wakeFd, POLLIN, 0}}, std::chrono::ceil<std::chrono::milliseconds>(timeout));
}

bool ScreenFeed::waitForChange(std::chrono::microseconds timeout, std::chrono::microseconds pointerCheck)
{
    X &x = *m_x;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        x.takeNews();
        // A lost server counts as a change: the grab says what happened.
        if (x.changed() || displayLost(x.display.get()))
            return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const auto wait = x.showPointer && !x.motionEvents
                              ? std::min(left, std::chrono::ceil<std::chrono::milliseconds>(pointerCheck))
                              : left;
        if (waitOn({{ConnectionNumber(x.display.get()), POLLIN, 0}, {x.wakeFd, POLLIN, 0}}, wait)) {
            x.takeNews();
            return x.changed();
        }
    }
}

ScreenFeed::Picture ScreenFeed::grab(Rows rows)
{
    X &x = *m_x;
    x.takeNews();
    // Damage whose event is still on its way counts too.
    if (!displayLost(x.display.get()))
        x.takeDamage();
    if (displayLost(x.display.get()))
        fail(QStringLiteral("the X server has gone away"));
    if (rows == Rows::All)
        x.markRows(QRect(QPoint(0, 0), m_rect.size()));
    else if (rows == Rows::Compared)
        x.compareWithScreen();
    // The rows the pointer was drawn on come back clean from the server.
    x.markRows(x.pointerDrawn);
    Picture picture;
    picture.pixels = reinterpret_cast<const std::uint8_t *>(x.image->pixels());
    picture.stride = x.image->bytesPerLine();
    if (!x.changed())
        return picture;
    XImage *image = x.image->grabRows(m_rect.x(), m_rect.y(), x.changedTop, x.changedBottom - x.changedTop);
    if (!image)
        fail(displayLost(x.display.get()) ? QStringLiteral("the X server has gone away")
                                          : QStringLiteral("cannot grab the region ") + describe(m_rect));
    if (!isBgrx(*image))
        fail(QStringLiteral("unsupported screen pixel format (%1 bits per pixel)").arg(image->bits_per_pixel));
    x.pointerDrawn = {};
    if (x.showPointer)
        x.drawPointer(*image, x.changedTop, x.changedBottom);
    picture.changedTop = x.changedTop;
    picture.changedBottom = x.changedBottom;
    x.changedTop = INT_MAX;
    x.changedBottom = INT_MIN;
    return picture;
}

}  // namespace zarvo
