// The pointer, keys and clipboard of a Wayland session, handed to its compositor by the session holder.
#include "evdev_key_table.h"
#include "platform/linux/native_arguments.h"
#include "platform/linux/wheel_accumulator.h"
#include "wayland_desktop.h"
#include "wayland_desktop_methods.h"
#include "wayland_monitors.h"

#include <linux/input-event-codes.h>

#include <algorithm>

namespace zarvo::wayland {

namespace {

struct Wheel {
    WheelAccumulator horizontal;
    WheelAccumulator vertical;
};

NativeError sessionGone()
{
    return NativeError(QStringLiteral("the Wayland session ended"));
}

// Hands `requests` to the compositor in order, after the input before them.
QCoro::Task<QVariant> sendInput(std::shared_ptr<WaylandDesktop> desktop, QList<HolderRequest> requests)
{
    const InputQueue::Turn turn = co_await desktop->input.take();
    SessionHolderLink *link = co_await desktop->link();
    for (const HolderRequest &request : requests)
        if (!link->send(request))
            throw sessionGone();
    co_return QVariant();
}

QCoro::Task<QVariant> mouseMoveAbs(std::shared_ptr<WaylandDesktop> desktop, QVariantMap arguments)
{
    const double x = numberArgument(arguments, QStringLiteral("x"));
    const double y = numberArgument(arguments, QStringLiteral("y"));
    const int screenId = integerArgument(arguments, QStringLiteral("screenId"));
    const InputQueue::Turn turn = co_await desktop->input.take();
    SessionHolderLink *link = co_await desktop->link();
    const auto motion = pointerMotionOn(*link->session(), screenId, x, y);
    if (!motion)
        throw NativeError(QStringLiteral("there is no screen with id ") + QString::number(screenId));
    if (!link->send(*motion))
        throw sessionGone();
    co_return QVariant();
}

QCoro::Task<QVariant> mouseScroll(std::shared_ptr<WaylandDesktop> desktop, std::shared_ptr<Wheel> wheel,
                                  QVariantMap arguments)
{
    const double dx = numberArgument(arguments, QStringLiteral("dx"));
    const double dy = numberArgument(arguments, QStringLiteral("dy"));
    QList<HolderRequest> steps;
    // Wheel clicks as on X: negative up (or left), as the compositor counts them too.
    for (const auto &[horizontal, notches] :
         {std::pair{false, wheel->vertical.add(dy)}, std::pair{true, wheel->horizontal.add(dx)}})
        if (notches != 0)
            steps.append(PointerScrollSteps{horizontal, std::clamp(notches, -kMaxScrollSteps, kMaxScrollSteps)});
    return sendInput(std::move(desktop), std::move(steps));
}

// The evdev code of a virtual-key code argument; none for code 0, which the key map hands on for keys it
// has no code for.
std::optional<int> keyArgument(const QVariantMap &arguments, const QString &name)
{
    const int virtualKey = integerArgument(arguments, name);
    if (virtualKey == 0)
        return std::nullopt;
    const int code = evdevKeyForVirtualKey(virtualKey);
    if (code == KEY_RESERVED)
        throw NativeError(QStringLiteral("no key for virtual-key code ") + QString::number(virtualKey));
    return code;
}

// Presses (or releases) the keys in the order given.
QCoro::Task<QVariant> sendKeys(std::shared_ptr<WaylandDesktop> desktop, QList<std::optional<int>> codes, bool pressed)
{
    QList<HolderRequest> keys;
    for (const std::optional<int> &code : codes)
        if (code)
            keys.append(KeyboardKey{*code, pressed});
    return sendInput(std::move(desktop), std::move(keys));
}

QCoro::Task<QVariant> copyToClipboard(std::shared_ptr<WaylandDesktop> desktop, QVariantMap arguments)
{
    const QString text = textArgument(arguments, QStringLiteral("text"));
    // In the input's order: a paste right after must find this text.
    const InputQueue::Turn turn = co_await desktop->input.take();
    SessionHolderLink *link = co_await desktop->link();
    try {
        if (!link->offerClipboardText(text))
            throw sessionGone();
    } catch (const HolderError &error) {
        throw NativeError(QString::fromUtf8(error.what()));
    }
    co_return QVariant();
}

void addButton(NativeMethods &methods, const std::shared_ptr<WaylandDesktop> &desktop, const QString &name, int code)
{
    methods.insert(name + QStringLiteral("ButtonPress"), [desktop, code](QVariantMap) {
        return sendInput(desktop, {PointerButton{code, true}});
    });
    methods.insert(name + QStringLiteral("ButtonRelease"), [desktop, code](QVariantMap) {
        return sendInput(desktop, {PointerButton{code, false}});
    });
}

}  // namespace

void addWaylandInputMethods(NativeMethods &methods, const std::shared_ptr<WaylandDesktop> &desktop)
{
    methods.insert(QStringLiteral("mouseMoveAbs"),
                   [desktop](QVariantMap arguments) { return mouseMoveAbs(desktop, std::move(arguments)); });
    addButton(methods, desktop, QStringLiteral("mouseLeft"), BTN_LEFT);
    addButton(methods, desktop, QStringLiteral("mouseRight"), BTN_RIGHT);
    addButton(methods, desktop, QStringLiteral("mouseMiddle"), BTN_MIDDLE);
    const auto wheel = std::make_shared<Wheel>();
    methods.insert(QStringLiteral("mouseScroll"), [desktop, wheel](QVariantMap arguments) {
        return mouseScroll(desktop, wheel, std::move(arguments));
    });
    methods.insert(QStringLiteral("keyboardPressKey"), [desktop](QVariantMap arguments) {
        return sendKeys(desktop, {keyArgument(arguments, QStringLiteral("code"))}, true);
    });
    methods.insert(QStringLiteral("keyboardReleaseKey"), [desktop](QVariantMap arguments) {
        return sendKeys(desktop, {keyArgument(arguments, QStringLiteral("code"))}, false);
    });
    methods.insert(QStringLiteral("keyboardPressCombinationKey"), [desktop](QVariantMap arguments) {
        return sendKeys(desktop,
                        {keyArgument(arguments, QStringLiteral("modifierCode")),
                         keyArgument(arguments, QStringLiteral("primaryCode"))},
                        true);
    });
    methods.insert(QStringLiteral("keyboardReleaseCombinationKey"), [desktop](QVariantMap arguments) {
        return sendKeys(desktop,
                        {keyArgument(arguments, QStringLiteral("primaryCode")),
                         keyArgument(arguments, QStringLiteral("modifierCode"))},
                        false);
    });
    methods.insert(QStringLiteral("simulateCtrlV"), [desktop](QVariantMap) {
        return sendInput(desktop, {KeyboardKey{KEY_LEFTCTRL, true}, KeyboardKey{KEY_V, true}, KeyboardKey{KEY_V, false},
                                   KeyboardKey{KEY_LEFTCTRL, false}});
    });
    methods.insert(QStringLiteral("copyToClipboard"),
                   [desktop](QVariantMap arguments) { return copyToClipboard(desktop, std::move(arguments)); });
}

}  // namespace zarvo::wayland
