// Keys by Windows virtual-key code, key combinations and the paste shortcut.
#include "desktop_context.h"
#include "keyboard_injector.h"
#include "linux_desktop_channel.h"
#include "native_arguments.h"
#include "virtual_key_table.h"
#include "x11_input.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace zarvo {

namespace {

// The keysym of a virtual-key code; 0 for code 0, which the key map hands on for keys it has no code for.
unsigned long keysymArgument(const QVariantMap &arguments, const QString &name)
{
    const int code = integerArgument(arguments, name);
    if (code == 0)
        return NoSymbol;
    const unsigned long keysym = keysymForVirtualKey(code);
    if (keysym == NoSymbol)
        throw NativeError(QStringLiteral("no key for virtual-key code ") + QString::number(code));
    return keysym;
}

// Presses (or releases) the keys in order; releases go in the reverse order of the presses.
QCoro::Task<QVariant> sendKeys(std::shared_ptr<DesktopContext> desktop, std::shared_ptr<KeyboardInjector> keyboard,
                               QList<unsigned long> keysyms, bool press)
{
    const InputQueue::Turn turn = co_await desktop->input.take();
    _XDisplay *display = co_await desktop->x11.display();
    requireXTest(*desktop, display);
    for (const unsigned long keysym : keysyms) {
        if (keysym == NoSymbol)
            continue;
        if (press)
            co_await keyboard->press(keysym);
        else
            co_await keyboard->release(keysym);
    }
    finishInjection(*desktop, display);
    co_return QVariant();
}

QCoro::Task<QVariant> simulateCtrlV(std::shared_ptr<DesktopContext> desktop, std::shared_ptr<KeyboardInjector> keyboard)
{
    const InputQueue::Turn turn = co_await desktop->input.take();
    _XDisplay *display = co_await desktop->x11.display();
    requireXTest(*desktop, display);
    co_await keyboard->press(XK_Control_L);
    co_await keyboard->press(XK_v);
    co_await keyboard->release(XK_v);
    co_await keyboard->release(XK_Control_L);
    finishInjection(*desktop, display);
    co_return QVariant();
}

}  // namespace

void addKeyboardMethods(NativeMethods &methods, const std::shared_ptr<DesktopContext> &desktop)
{
    const auto keyboard = std::make_shared<KeyboardInjector>(desktop);
    methods.insert(QStringLiteral("keyboardPressKey"), [desktop, keyboard](QVariantMap arguments) {
        return sendKeys(desktop, keyboard, {keysymArgument(arguments, QStringLiteral("code"))}, true);
    });
    methods.insert(QStringLiteral("keyboardReleaseKey"), [desktop, keyboard](QVariantMap arguments) {
        return sendKeys(desktop, keyboard, {keysymArgument(arguments, QStringLiteral("code"))}, false);
    });
    methods.insert(QStringLiteral("keyboardPressCombinationKey"), [desktop, keyboard](QVariantMap arguments) {
        return sendKeys(desktop, keyboard,
                        {keysymArgument(arguments, QStringLiteral("modifierCode")),
                         keysymArgument(arguments, QStringLiteral("primaryCode"))},
                        true);
    });
    methods.insert(QStringLiteral("keyboardReleaseCombinationKey"), [desktop, keyboard](QVariantMap arguments) {
        return sendKeys(desktop, keyboard,
                        {keysymArgument(arguments, QStringLiteral("primaryCode")),
                         keysymArgument(arguments, QStringLiteral("modifierCode"))},
                        false);
    });
    methods.insert(QStringLiteral("simulateCtrlV"),
                   [desktop, keyboard](QVariantMap) { return simulateCtrlV(desktop, keyboard); });
}

}  // namespace zarvo
