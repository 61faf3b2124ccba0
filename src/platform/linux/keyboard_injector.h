#pragma once

#include <QCoroTask>

#include <map>
#include <memory>
#include <vector>

struct _XDisplay;

namespace zarvo {

struct DesktopContext;

// Presses and releases keys by keysym through XTest on the session's connection. A keysym that no key
// gives on its first level goes on a spare keycode (one without symbols), which keeps it until the
// spare is wanted for another; the first use of a new mapping waits a moment, until clients have seen
// it. The spares are emptied and held keys let go when the injector goes.
//
// Callers hold an input turn (InputQueue), so nothing overtakes that pause.
class KeyboardInjector {
public:
    explicit KeyboardInjector(std::shared_ptr<DesktopContext> desktop);
    ~KeyboardInjector();
    KeyboardInjector(const KeyboardInjector &) = delete;
    KeyboardInjector &operator=(const KeyboardInjector &) = delete;

    // Both throw NativeError.
    QCoro::Task<> press(unsigned long keysym);
    QCoro::Task<> release(unsigned long keysym);

private:
    struct Spare {
        unsigned char keycode = 0;
        unsigned long keysym = 0;  // 0 while free
        quint64 lastUse = 0;
    };

    QCoro::Task<unsigned char> keycodeFor(_XDisplay *display, unsigned long keysym);
    unsigned char firstLevelKeycode(_XDisplay *display, unsigned long keysym);
    QCoro::Task<unsigned char> mapOnSpare(_XDisplay *display, unsigned long keysym);
    Spare *chooseSpare(_XDisplay *display);
    void forgetOldConnection();

    std::shared_ptr<DesktopContext> m_desktop;
    quint64 m_generation = 0;
    std::map<unsigned long, unsigned char> m_keycodes;  // keysym -> key found for it
    std::map<unsigned long, unsigned char> m_held;      // keysym -> key pressed for it
    std::vector<Spare> m_spares;
    bool m_sparesFound = false;
    quint64 m_uses = 0;
};

}  // namespace zarvo
