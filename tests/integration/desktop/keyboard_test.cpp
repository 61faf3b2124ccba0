// Keys by Windows virtual-key code on a private X server, as a focused window receives them.
#include "desktop_fixture.h"
#include "recording_window.h"
#include "wait.h"

#include <X11/Xlib.h>

namespace zarvo {
namespace {

constexpr int kShift = 160;
constexpr int kControl = 162;

class KeyboardTest : public test::DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        window = std::make_unique<test::RecordingWindow>(displayName(), QRect(0, 0, 640, 480));
    }
    void TearDown() override { window.reset(); }

    void tap(int code)
    {
        test::run(channel().keyboardPressKey(code));
        test::run(channel().keyboardReleaseKey(code));
    }

    std::unique_ptr<test::RecordingWindow> window;
};

struct KeyCase {
    int virtualKey;
    QString keysym;
};

// Every virtual-key code the viewer's key map produces, with the key an X client must see.
QList<KeyCase> everyMappedKey()
{
    QList<KeyCase> cases{
        {8, "BackSpace"},
        {9, "Tab"},
        {12, "Clear"},
        {13, "Return"},
        {19, "Pause"},
        {20, "Caps_Lock"},
        {27, "Escape"},
        {32, "space"},
        {33, "Prior"},
        {34, "Next"},
        {35, "End"},
        {36, "Home"},
        {37, "Left"},
        {38, "Up"},
        {39, "Right"},
        {40, "Down"},
        {42, "Print"},
        {45, "Insert"},
        {46, "Delete"},
        {91, "Super_L"},
        {92, "Super_R"},
        {93, "Menu"},
        {106, "KP_Multiply"},
        {107, "KP_Add"},
        {109, "KP_Subtract"},
        {110, "KP_Decimal"},
        {111, "KP_Divide"},
        {145, "Scroll_Lock"},
        {160, "Shift_L"},
        {161, "Shift_R"},
        {162, "Control_L"},
        {163, "Control_R"},
        {164, "Alt_L"},
        {165, "Alt_R"},
        {173, "XF86AudioMute"},
        {174, "XF86AudioLowerVolume"},
        {175, "XF86AudioRaiseVolume"},
        {176, "XF86AudioNext"},
        {177, "XF86AudioPrev"},
        {178, "XF86AudioStop"},
        {179, "XF86AudioPlay"},
        {186, "semicolon"},
        {187, "equal"},
        {188, "comma"},
        {189, "minus"},
        {190, "period"},
        {191, "slash"},
        {192, "grave"},
        {219, "bracketleft"},
        {220, "backslash"},
        {221, "bracketright"},
        {222, "apostrophe"},
    };
    for (int digit = 0; digit <= 9; ++digit) {
        cases.append({48 + digit, QString::number(digit)});
        cases.append({96 + digit, "KP_" + QString::number(digit)});
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        cases.append({letter, QString(QChar(letter).toLower())});
    for (int function = 1; function <= 24; ++function)
        cases.append({111 + function, "F" + QString::number(function)});
    return cases;
}

bool keymapHas(_XDisplay *display, const char *keysymName)
{
    return XKeysymToKeycode(display, XStringToKeysym(keysymName)) != 0;
}

TEST_F(KeyboardTest, EveryMappedVirtualKeyArrivesAsItsKey)
{
    // F13 and the keypad digits on the first level are not in Xvfb's keymap: they go through spare
    // keycodes, more of them than Xvfb has free, so spares are reused too.
    ASSERT_FALSE(keymapHas(window->display(), "F13"));
    int expected = 0;
    for (const KeyCase &key : everyMappedKey()) {
        tap(key.virtualKey);
        ASSERT_TRUE(window->waitForKeys(++expected)) << key.virtualKey;
        EXPECT_EQ(window->keys().last().keysym, key.keysym) << "virtual-key code " << key.virtualKey;
        if (key.virtualKey == 20) {
            tap(20);  // Caps Lock back off
            ASSERT_TRUE(window->waitForKeys(++expected));
        }
    }
}

TEST_F(KeyboardTest, TypesCapitalsDigitsAndPunctuation)
{
    const QList<QList<int>> strokes{{kShift, 'H'}, {'I'}, {188}, {32}, {'4'}, {'2'}, {kShift, '1'}, {kShift, 191}};
    for (const QList<int> &stroke : strokes) {
        if (stroke.size() == 2) {
            test::run(channel().keyboardPressCombinationKey(stroke[0], stroke[1]));
            test::run(channel().keyboardReleaseCombinationKey(stroke[0], stroke[1]));
        } else {
            tap(stroke[0]);
        }
    }
    EXPECT_TRUE(window->waitForText(QStringLiteral("Hi, 42!?"))) << window->typedText().toStdString();
}

TEST_F(KeyboardTest, ShortcutsArriveWithTheirModifier)
{
    test::run(channel().keyboardPressCombinationKey(kControl, 'A'));
    test::run(channel().keyboardReleaseCombinationKey(kControl, 'A'));
    test::run(channel().simulateCtrlV());
    ASSERT_TRUE(window->waitForKeys(4));
    QStringList withControl;
    for (const test::RecordedKey &key : window->keys()) {
        if (key.state & ControlMask)
            withControl.append(key.keysym);
    }
    EXPECT_EQ(withControl, (QStringList{"a", "v"}));
    // Nothing stays held: a plain key afterwards carries no modifier.
    tap('B');
    ASSERT_TRUE(window->waitForKeys(5));
    EXPECT_EQ(window->keys().last().state & (ControlMask | ShiftMask), 0u);
    EXPECT_EQ(window->keys().last().text, "b");
}

TEST_F(KeyboardTest, CodesOutsideTheTableAreNativeErrorsAndZeroIsNoKey)
{
    for (const int code : {1, 1045, 255, -1, 256})
        EXPECT_THROW(tap(code), NativeError) << code;
    EXPECT_THROW(test::run(channel().keyboardPressCombinationKey(kControl, 1)), NativeError);
    tap(0);
    test::run(channel().keyboardPressCombinationKey(0, 'C'));
    test::run(channel().keyboardReleaseCombinationKey(0, 'C'));
    ASSERT_TRUE(window->waitForKeys(1));
    test::pumpEvents(std::chrono::milliseconds(100));
    window->pump();
    ASSERT_EQ(window->keys().size(), 1);
    EXPECT_EQ(window->keys().first().keysym, "c");
}

TEST_F(KeyboardTest, SpareKeycodesAreEmptiedWhenTheChannelGoes)
{
    tap(124);  // F13
    ASSERT_TRUE(window->waitForKeys(1));
    EXPECT_EQ(window->keys().first().keysym, "F13");
    {
        LinuxDesktopChannel other;
        test::run(other.keyboardPressKey(135));  // F24
        test::run(other.keyboardReleaseKey(135));
    }
    Display *probe = XOpenDisplay(displayName().toLocal8Bit().constData());
    ASSERT_NE(probe, nullptr);
    EXPECT_FALSE(keymapHas(probe, "F24"));
    XCloseDisplay(probe);
}

}  // namespace
}  // namespace zarvo
