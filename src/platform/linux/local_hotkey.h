#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

struct _XDisplay;

namespace zarvo {

struct DesktopContext;
class X11EventSubscription;

// A key combination grabbed on the session's root window: pressing it anywhere on the local keyboard
// calls back (on the event loop) instead of reaching a window. Caps Lock and Num Lock do not matter.
class LocalHotkey {
public:
    // Throws NativeError when another program holds the combination.
    LocalHotkey(std::shared_ptr<DesktopContext> desktop, _XDisplay *display, unsigned long keysym,
                unsigned int modifiers, std::function<void()> pressed);
    ~LocalHotkey();
    LocalHotkey(const LocalHotkey &) = delete;
    LocalHotkey &operator=(const LocalHotkey &) = delete;

private:
    void grab(bool on);

    std::shared_ptr<DesktopContext> m_desktop;
    std::unique_ptr<X11EventSubscription> m_events;
    _XDisplay *m_display;
    quint64 m_generation;
    unsigned char m_keycode;
    unsigned int m_modifiers;
    unsigned int m_numLock;
};

}  // namespace zarvo
