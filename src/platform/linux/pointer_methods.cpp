// The pointer: absolute moves on a monitor, the three buttons, and the wheel.
#include "desktop_context.h"
#include "linux_desktop_channel.h"
#include "native_arguments.h"
#include "wheel_accumulator.h"
#include "x11_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {

constexpr unsigned int kLeftButton = 1;
constexpr unsigned int kMiddleButton = 2;
constexpr unsigned int kRightButton = 3;
constexpr unsigned int kWheelUp = 4;
constexpr unsigned int kWheelDown = 5;
constexpr unsigned int kWheelLeft = 6;
constexpr unsigned int kWheelRight = 7;

struct Wheel {
    WheelAccumulator horizontal;
    WheelAccumulator vertical;
};

// A fraction of the monitor (clamped to it) in root window pixels.
int pixelAlong(int origin, int length, double fraction)
{
    return origin + int(std::lround(std::clamp(fraction, 0.0, 1.0) * (std::max(length, 1) - 1)));
}

QCoro::Task<QVariant> mouseMoveAbs(std::shared_ptr<DesktopContext> desktop, QVariantMap arguments)
{
    const double x = numberArgument(arguments, QStringLiteral("x"));
    const double y = numberArgument(arguments, QStringLiteral("y"));
    const int screenId = integerArgument(arguments, QStringLiteral("screenId"));
    const InputQueue::Turn turn = co_await desktop->input.take();
    const QList<Monitor> monitors = co_await desktop->currentMonitors();
    const auto monitor =
        std::find_if(monitors.cbegin(), monitors.cend(), [&](const Monitor &m) { return m.id == screenId; });
    if (monitor == monitors.cend())
        throw NativeError(QStringLiteral("there is no screen with id ") + QString::number(screenId));
    Display *display = co_await desktop->x11.display();
    requireXTest(*desktop, display);
    const QRect &area = monitor->geometry;
    XTestFakeMotionEvent(display, DefaultScreen(display), pixelAlong(area.x(), area.width(), x),
                         pixelAlong(area.y(), area.height(), y), CurrentTime);
    finishInjection(*desktop, display);
    co_return QVariant();
}

QCoro::Task<QVariant> pressButton(std::shared_ptr<DesktopContext> desktop, unsigned int button, bool press)
{
    const InputQueue::Turn turn = co_await desktop->input.take();
    Display *display = co_await desktop->x11.display();
    requireXTest(*desktop, display);
    XTestFakeButtonEvent(display, button, press, CurrentTime);
    finishInjection(*desktop, display);
    co_return QVariant();
}

void clickWheel(Display *display, int notches, unsigned int negativeButton, unsigned int positiveButton)
{
    const unsigned int button = notches < 0 ? negativeButton : positiveButton;
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
}

QCoro::Task<QVariant> mouseScroll(std::shared_ptr<DesktopContext> desktop, std::shared_ptr<Wheel> wheel,
                                  QVariantMap arguments)
{
    const double dx = numberArgument(arguments, QStringLiteral("dx"));
    const double dy = numberArgument(arguments, QStringLiteral("dy"));
    const InputQueue::Turn turn = co_await desktop->input.take();
    Display *display = co_await desktop->x11.display();
    requireXTest(*desktop, display);
    clickWheel(display, wheel->vertical.add(dy), kWheelUp, kWheelDown);
    clickWheel(display, wheel->horizontal.add(dx), kWheelLeft, kWheelRight);
    finishInjection(*desktop, display);
    co_return QVariant();
}

void addButton(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop, const QString &name,
               unsigned int button)
{
    methods.insert(name + QStringLiteral("ButtonPress"),
                   [desktop, button](QVariantMap) { return pressButton(desktop, button, true); });
    methods.insert(name + QStringLiteral("ButtonRelease"),
                   [desktop, button](QVariantMap) { return pressButton(desktop, button, false); });
}

}  // namespace

void addPointerMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop)
{
    methods.insert(QStringLiteral("mouseMoveAbs"),
                   [desktop](QVariantMap arguments) { return mouseMoveAbs(desktop, std::move(arguments)); });
    addButton(methods, desktop, QStringLiteral("mouseLeft"), kLeftButton);
    addButton(methods, desktop, QStringLiteral("mouseRight"), kRightButton);
    addButton(methods, desktop, QStringLiteral("mouseMiddle"), kMiddleButton);
    const auto wheel = std::make_shared<Wheel>();
    methods.insert(QStringLiteral("mouseScroll"), [desktop, wheel](QVariantMap arguments) {
        return mouseScroll(desktop, wheel, std::move(arguments));
    });
}

}  // namespace zarvo
