#include "local_hotkey.h"

#include "desktop_context.h"
#include "platform/native_error.h"
#include "x11/x11_display.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace zarvo {

namespace {

constexpr unsigned int kCombinationModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

struct ModifierMapDeleter {
    void operator()(XModifierKeymap *map) const { XFreeModifiermap(map); }
};

// The modifier bit Num Lock sets on this server (usually Mod2), 0 when it has none.
unsigned int numLockMask(Display *display)
{
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    const std::unique_ptr<XModifierKeymap, ModifierMapDeleter> map(XGetModifierMapping(display));
    if (!map || numLock == 0)
        return 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                return 1u << modifier;
        }
    }
    return 0;
}

}  // namespace

LocalHotkey::LocalHotkey(std::shared_ptr<DesktopContext> desktop, _XDisplay *display, unsigned long keysym,
                         unsigned int modifiers, std::function<void()> pressed)
    : m_desktop(std::move(desktop)), m_display(display), m_generation(m_desktop->x11.generation()),
      m_keycode(XKeysymToKeycode(display, keysym)), m_modifiers(modifiers), m_numLock(numLockMask(display))
{
    if (m_keycode == 0)
        throw NativeError(QStringLiteral("the keyboard has no key for the privacy screen's combination"));
    XErrorTrap trap(display);
    grab(true);
    if (trap.firstError() != 0) {
        grab(false);
        throw NativeError(QStringLiteral("another program holds the key combination that ends the privacy screen"));
    }
    m_events = m_desktop->x11.subscribe([this, pressed = std::move(pressed)](XEvent &event) {
        if (event.type == KeyPress && event.xkey.keycode == m_keycode &&
            (event.xkey.state & kCombinationModifiers) == m_modifiers)
            pressed();
    });
}

LocalHotkey::~LocalHotkey()
{
    if (m_desktop->x11.connectedDisplay() == m_display && m_desktop->x11.generation() == m_generation) {
        grab(false);
        XFlush(m_display);
    }
}

void LocalHotkey::grab(bool on)
{
    const unsigned int locks[] = {0, LockMask, m_numLock, LockMask | m_numLock};
    const Window root = DefaultRootWindow(m_display);
    for (unsigned int lock : locks) {
        if (on)
            XGrabKey(m_display, m_keycode, m_modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(m_display, m_keycode, m_modifiers | lock, root);
    }
}

}  // namespace zarvo
