#pragma once

#include "core/clock.h"

#include <QCoroTask>

#include <memory>

struct _XDisplay;

namespace zarvo {

struct DesktopContext;
class LocalHotkey;

// The privacy screen: the local outputs go dark through DPMS while the desktop itself (and so the remote
// view) carries on. Local input and injected input wake the outputs, so they are put back to sleep after
// every injection and checked twice a second. Someone at the computer ends it with Ctrl+Alt+Shift+P,
// which sends the "stopPrivacyScreen" event. A display without DPMS power control cannot be darkened:
// starting it there is a NativeError. Nothing can be shown on dark outputs, so the text and the image of
// the request are not used.
class PrivacyScreen {
public:
    explicit PrivacyScreen(std::shared_ptr<DesktopContext> desktop);
    ~PrivacyScreen();
    PrivacyScreen(const PrivacyScreen &) = delete;
    PrivacyScreen &operator=(const PrivacyScreen &) = delete;

    // Mode 0 ends it; any other mode starts it (or keeps it on). Throws NativeError.
    QCoro::Task<> change(int mode);
    bool active() const { return m_active != nullptr; }

private:
    struct Active;

    void start(_XDisplay *display);
    void stop();
    void endedLocally();
    void keepDark(_XDisplay *display);

    std::shared_ptr<DesktopContext> m_desktop;
    std::unique_ptr<Active> m_active;
};

}  // namespace zarvo
