// The privacy screen on Xvfb, which has no DPMS, and the local key combination that ends it.
#include "desktop_fixture.h"
#include "platform/linux/desktop_context.h"
#include "platform/linux/local_hotkey.h"
#include "recording_window.h"
#include "wait.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace zarvo {
namespace {

constexpr int kShift = 160;
constexpr int kControl = 162;
constexpr int kAlt = 164;

using PrivacyScreenTest = test::DesktopTest;

TEST_F(PrivacyScreenTest, WithoutDpmsStartingIsAClearErrorAndEndingHarmless)
{
    try {
        test::run(channel().changePrivacyScreen(1, "", ""));
        FAIL() << "expected a native error";
    } catch (const NativeError &error) {
        EXPECT_TRUE(error.message().contains("DPMS")) << error.message().toStdString();
    }
    test::run(channel().changePrivacyScreen(0, "", ""));
    EXPECT_TRUE(events().isEmpty());
}

class LocalHotkeyTest : public test::DesktopTest {
protected:
    // Ctrl+Alt+Shift+P as a local keyboard would type it.
    void typeCombination()
    {
        for (const int key : {kControl, kAlt, kShift, int('P')})
            test::run(channel().keyboardPressKey(key));
        for (const int key : {int('P'), kShift, kAlt, kControl})
            test::run(channel().keyboardReleaseKey(key));
    }

    std::shared_ptr<DesktopContext> desktop = std::make_shared<DesktopContext>([](const QVariantMap &) {});
};

TEST_F(LocalHotkeyTest, TheCombinationCallsBackInsteadOfReachingWindows)
{
    test::RecordingWindow window(displayName(), QRect(0, 0, 640, 480));
    int pressed = 0;
    {
        _XDisplay *display = test::run(desktop->x11.display());
        LocalHotkey hotkey(desktop, display, XK_p, ControlMask | Mod1Mask | ShiftMask, [&] { ++pressed; });
        typeCombination();
        ASSERT_TRUE(test::waitUntil([&] { return pressed == 1; }));
        window.pump();
        for (const test::RecordedKey &key : window.keys())
            EXPECT_NE(key.keysym, "p");
    }
    // Let go: the combination reaches the focused window again.
    typeCombination();
    ASSERT_TRUE(test::waitUntil([&] {
        window.pump();
        return !window.keys().isEmpty() && window.keys().last().keysym == "p";
    }));
    EXPECT_EQ(pressed, 1);
}

TEST_F(LocalHotkeyTest, ACombinationHeldByAnotherProgramIsANativeError)
{
    Display *other = XOpenDisplay(displayName().toLocal8Bit().constData());
    XGrabKey(other, XKeysymToKeycode(other, XK_p), ControlMask | Mod1Mask | ShiftMask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    _XDisplay *display = test::run(desktop->x11.display());
    EXPECT_THROW(LocalHotkey(desktop, display, XK_p, ControlMask | Mod1Mask | ShiftMask, [] {}), NativeError);
    XCloseDisplay(other);
}

}  // namespace
}  // namespace zarvo
