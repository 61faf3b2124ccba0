#include "keyboard_injector.h"

#include "core/clock.h"
#include "desktop_context.h"
#include "platform/native_error.h"
#include "x11/x11_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace zarvo {

namespace {

// Clients update their keymap when they handle MappingNotify; a key sent sooner arrives as NoSymbol.
constexpr std::chrono::milliseconds kNewMappingSettles{30};

struct XFreeDeleter {
    void operator()(void *data) const { XFree(data); }
};

struct KeyboardMapping {
    int firstKeycode = 0;
    int keysymsPerKeycode = 0;
    int keycodes = 0;
    std::unique_ptr<KeySym, XFreeDeleter> keysyms;

    KeySym at(int keycode, int column) const
    {
        return keysyms.get()[(keycode - firstKeycode) * keysymsPerKeycode + column];
    }
};

KeyboardMapping readMapping(Display *display, int first, int count)
{
    KeyboardMapping mapping;
    mapping.firstKeycode = first;
    mapping.keycodes = count;
    mapping.keysyms.reset(XGetKeyboardMapping(display, KeyCode(first), count, &mapping.keysymsPerKeycode));
    if (!mapping.keysyms)
        mapping.keycodes = 0;
    return mapping;
}

KeyboardMapping readWholeMapping(Display *display)
{
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    return readMapping(display, minKeycode, maxKeycode - minKeycode + 1);
}

KeySym firstLevelKeysym(Display *display, KeyCode keycode)
{
    const KeyboardMapping mapping = readMapping(display, keycode, 1);
    return mapping.keycodes == 1 && mapping.keysymsPerKeycode > 0 ? mapping.at(keycode, 0) : NoSymbol;
}

QString keysymText(KeySym keysym)
{
    const char *name = XKeysymToString(keysym);
    return name ? QString::fromLatin1(name) : QStringLiteral("0x") + QString::number(keysym, 16);
}

}  // namespace

KeyboardInjector::KeyboardInjector(std::shared_ptr<DesktopContext> desktop) : m_desktop(std::move(desktop)) {}

KeyboardInjector::~KeyboardInjector()
{
    Display *display = m_desktop->x11.connectedDisplay();
    if (!display || m_desktop->x11.generation() != m_generation)
        return;
    for (const auto &[keysym, keycode] : m_held)
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    KeySym none[2] = {NoSymbol, NoSymbol};
    for (const Spare &spare : m_spares) {
        if (spare.keysym != NoSymbol)
            XChangeKeyboardMapping(display, spare.keycode, 2, none, 1);
    }
    XFlush(display);
}

void KeyboardInjector::forgetOldConnection()
{
    if (m_generation == m_desktop->x11.generation())
        return;
    m_generation = m_desktop->x11.generation();
    m_keycodes.clear();
    m_held.clear();
    m_spares.clear();
    m_sparesFound = false;
}

QCoro::Task<> KeyboardInjector::press(unsigned long keysym)
{
    Display *display = co_await m_desktop->x11.display();
    forgetOldConnection();
    const KeyCode keycode = co_await keycodeFor(display, keysym);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    m_held[keysym] = keycode;
}

QCoro::Task<> KeyboardInjector::release(unsigned long keysym)
{
    Display *display = co_await m_desktop->x11.display();
    forgetOldConnection();
    // The key that went down goes up, even if the keysym has moved since.
    const auto held = m_held.find(keysym);
    KeyCode keycode = 0;
    if (held != m_held.end()) {
        keycode = held->second;
        m_held.erase(held);
    } else {
        keycode = co_await keycodeFor(display, keysym);
    }
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
}

QCoro::Task<unsigned char> KeyboardInjector::keycodeFor(_XDisplay *display, unsigned long keysym)
{
    // What was found before still holds unless someone changed the keymap meanwhile.
    const auto known = m_keycodes.find(keysym);
    if (known != m_keycodes.end() && firstLevelKeysym(display, known->second) == keysym) {
        for (Spare &spare : m_spares) {
            if (spare.keycode == known->second)
                spare.lastUse = ++m_uses;
        }
        co_return known->second;
    }
    if (const KeyCode keycode = firstLevelKeycode(display, keysym)) {
        m_keycodes[keysym] = keycode;
        co_return keycode;
    }
    co_return co_await mapOnSpare(display, keysym);
}

unsigned char KeyboardInjector::firstLevelKeycode(_XDisplay *display, unsigned long keysym)
{
    const KeyboardMapping mapping = readWholeMapping(display);
    if (mapping.keysymsPerKeycode == 0)
        return 0;
    const int last = mapping.firstKeycode + mapping.keycodes - 1;
    for (int keycode = mapping.firstKeycode; keycode <= last; ++keycode) {
        if (mapping.at(keycode, 0) == keysym)
            return KeyCode(keycode);
    }
    return 0;
}

KeyboardInjector::Spare *KeyboardInjector::chooseSpare(_XDisplay *display)
{
    if (!m_sparesFound) {
        const KeyboardMapping mapping = readWholeMapping(display);
        const int last = mapping.firstKeycode + mapping.keycodes - 1;
        for (int keycode = last; keycode >= mapping.firstKeycode; --keycode) {
            bool empty = true;
            for (int column = 0; column < mapping.keysymsPerKeycode && empty; ++column)
                empty = mapping.at(keycode, column) == NoSymbol;
            if (empty)
                m_spares.push_back({KeyCode(keycode), NoSymbol, 0});
        }
        m_sparesFound = true;
    }
    // A free spare, else the one unused longest that is not held down.
    Spare *chosen = nullptr;
    for (Spare &spare : m_spares) {
        const bool held = std::any_of(m_held.cbegin(), m_held.cend(),
                                      [&](const auto &entry) { return entry.second == spare.keycode; });
        if (!held && (!chosen || spare.lastUse < chosen->lastUse))
            chosen = &spare;
    }
    return chosen;
}

QCoro::Task<unsigned char> KeyboardInjector::mapOnSpare(_XDisplay *display, unsigned long keysym)
{
    Spare *spare = chooseSpare(display);
    if (!spare)
        throw NativeError(QStringLiteral("no free keycode to type ") + keysymText(keysym));
    if (spare->keysym != NoSymbol)
        m_keycodes.erase(spare->keysym);
    KeySym both[2] = {keysym, keysym};
    XErrorTrap trap(display);
    XChangeKeyboardMapping(display, spare->keycode, 2, both, 1);
    if (trap.firstError() != 0)
        throw NativeError(QStringLiteral("the X server refused a key mapping for ") + keysymText(keysym));
    spare->keysym = keysym;
    spare->lastUse = ++m_uses;
    const KeyCode keycode = spare->keycode;
    m_keycodes[keysym] = keycode;
    co_await Clock::instance().sleep(kNewMappingSettles);
    co_return keycode;
}

}  // namespace zarvo
