#include "privacy_screen.h"

#include "desktop_context.h"
#include "local_hotkey.h"
#include "platform/native_error.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/keysym.h>

namespace zarvo {

namespace {

constexpr std::chrono::milliseconds kCheckPeriod{500};

bool canPowerDown(Display *display)
{
    int eventBase = 0;
    int errorBase = 0;
    return DPMSQueryExtension(display, &eventBase, &errorBase) && DPMSCapable(display);
}

}  // namespace

struct PrivacyScreen::Active {
    _XDisplay *display = nullptr;
    quint64 generation = 0;
    bool dpmsWasEnabled = false;
    std::unique_ptr<LocalHotkey> hotkey;
    Timer check;
};

PrivacyScreen::PrivacyScreen(std::shared_ptr<DesktopContext> desktop) : m_desktop(std::move(desktop)) {}

PrivacyScreen::~PrivacyScreen()
{
    stop();
}

QCoro::Task<> PrivacyScreen::change(int mode)
{
    if (mode == 0) {
        stop();
        co_return;
    }
    _XDisplay *display = co_await m_desktop->x11.display();
    if (m_active && m_active->generation != m_desktop->x11.generation())
        stop();
    if (!m_active)
        start(display);
}

void PrivacyScreen::start(_XDisplay *display)
{
    if (!canPowerDown(display))
        throw NativeError(QStringLiteral("this display cannot be darkened: its X server offers no DPMS power control"));
    auto active = std::make_unique<Active>();
    active->display = display;
    active->generation = m_desktop->x11.generation();
    active->hotkey = std::make_unique<LocalHotkey>(m_desktop, display, XK_p, ControlMask | Mod1Mask | ShiftMask,
                                                   [this] { endedLocally(); });
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display, &level, &enabled);
    active->dpmsWasEnabled = enabled;
    if (!enabled)
        DPMSEnable(display);
    DPMSForceLevel(display, DPMSModeOff);
    XFlush(display);
    active->check = Clock::instance().callEvery(kCheckPeriod, [this, display] { keepDark(display); });
    m_desktop->afterInput = [this](_XDisplay *injected) { keepDark(injected); };
    m_active = std::move(active);
}

void PrivacyScreen::keepDark(_XDisplay *display)
{
    if (!m_active || display != m_active->display || m_desktop->x11.connectedDisplay() != display)
        return;
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display, &level, &enabled);
    if (level != DPMSModeOff) {
        DPMSForceLevel(display, DPMSModeOff);
        XFlush(display);
    }
}

void PrivacyScreen::stop()
{
    if (!m_active)
        return;
    const std::unique_ptr<Active> active = std::move(m_active);
    m_desktop->afterInput = nullptr;
    active->check.reset();
    active->hotkey.reset();
    _XDisplay *display = active->display;
    if (m_desktop->x11.connectedDisplay() != display || m_desktop->x11.generation() != active->generation)
        return;
    DPMSForceLevel(display, DPMSModeOn);
    if (!active->dpmsWasEnabled)
        DPMSDisable(display);
    XFlush(display);
}

void PrivacyScreen::endedLocally()
{
    stop();
    m_desktop->emitEvent({{QStringLiteral("type"), QStringLiteral("stopPrivacyScreen")}});
}

}  // namespace zarvo
