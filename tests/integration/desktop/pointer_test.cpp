// The pointer on a private X server: absolute moves per monitor, buttons and the wheel.
#include "desktop_fixture.h"
#include "recording_window.h"
#include "wait.h"

namespace zarvo {
namespace {

using PointerTest = test::DesktopTest;
using TwoMonitorPointerTest = test::WideDesktopTest;

class NoXTestPointerTest : public test::DesktopTest {
protected:
    NoXTestPointerTest() : DesktopTest(1280, 800, {QStringLiteral("-extension"), QStringLiteral("XTEST")}) {}
};

TEST_F(TwoMonitorPointerTest, LandsOnTheFractionAskedOnEachMonitor)
{
    ASSERT_EQ(test::run(channel().createDisplay()), 0);
    test::run(channel().updateMonitors());
    const QVariantList screens = test::run(channel().getAllScreenResolutions());
    ASSERT_EQ(screens.size(), 2);
    struct Case {
        double x;
        double y;
        int screen;
    };
    const Case cases[] = {{0.25, 0.5, 0}, {0.0, 0.0, 0}, {0.75, 0.1, 1}, {1.0, 1.0, 1}, {0.5, 0.999, 1}};
    for (const Case &c : cases) {
        const QVariantMap screen = screens[c.screen].toMap();
        const QVariantMap origin = screen["origin"].toMap();
        const QVariantMap size = screen["size"].toMap();
        test::run(channel().mouseMoveAbs(c.x, c.y, c.screen));
        const QPoint at = pointerPosition();
        EXPECT_NEAR(at.x(), origin["x"].toDouble() + c.x * size["width"].toDouble(), 1)
            << c.x << "," << c.y << " on " << c.screen;
        EXPECT_NEAR(at.y(), origin["y"].toDouble() + c.y * size["height"].toDouble(), 1)
            << c.x << "," << c.y << " on " << c.screen;
    }
}

TEST_F(PointerTest, StaysOnTheMonitorAndRefusesUnknownScreens)
{
    test::run(channel().mouseMoveAbs(1.7, -3, 0));
    EXPECT_EQ(pointerPosition(), QPoint(1279, 0));
    EXPECT_THROW(test::run(channel().mouseMoveAbs(0.5, 0.5, 1)), NativeError);
    EXPECT_THROW(test::run(channel().mouseMoveAbs(0.5, 0.5, -1)), NativeError);
    EXPECT_THROW(test::run(channel().invoke("mouseMoveAbs", {{"x", "left"}, {"y", 0.5}, {"screenId", 0}})),
                 NativeError);
    EXPECT_EQ(pointerPosition(), QPoint(1279, 0));
}

TEST_F(PointerTest, ButtonsReachTheWindowUnderThePointer)
{
    test::RecordingWindow window(displayName(), QRect(0, 0, 1280, 800));
    test::run(channel().mouseMoveAbs(0.5, 0.5, 0));
    test::run(channel().mouseLeftButtonPress());
    test::run(channel().mouseLeftButtonRelease());
    test::run(channel().mouseRightButtonPress());
    test::run(channel().mouseRightButtonRelease());
    test::run(channel().mouseMiddleButtonPress());
    test::run(channel().mouseMiddleButtonRelease());
    ASSERT_TRUE(window.waitForButtons(3));
    EXPECT_EQ(window.buttons(), (QList<unsigned int>{1, 3, 2}));
}

TEST_F(PointerTest, WheelScrollsANotchPerHundredUnitsAndKeepsTheRest)
{
    test::RecordingWindow window(displayName(), QRect(0, 0, 1280, 800));
    test::run(channel().mouseMoveAbs(0.5, 0.5, 0));
    test::run(channel().mouseScroll(0, 50));    // half a notch: nothing yet
    test::run(channel().mouseScroll(0, 60));    // 110: one notch down, 10 kept
    test::run(channel().mouseScroll(0, -210));  // -200: two notches up
    test::run(channel().mouseScroll(120, 0));   // one notch right
    test::run(channel().mouseScroll(-100, 0));  // 20 - 100: none yet
    test::run(channel().mouseScroll(-100, 0));  // -180: one notch left
    ASSERT_TRUE(window.waitForButtons(5));
    test::pumpEvents(std::chrono::milliseconds(100));
    window.pump();
    EXPECT_EQ(window.buttons(), (QList<unsigned int>{5, 4, 4, 7, 6}));
}

// Whether the server offers XTEST is asked once per connection, and only a yes is kept.
TEST_F(NoXTestPointerTest, EveryInjectionIsRefusedWithoutXTest)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const auto &[method, arguments] : std::initializer_list<std::pair<QString, QVariantMap>>{
                 {"mouseMoveAbs", {{"x", 0.5}, {"y", 0.5}, {"screenId", 0}}},
                 {"mouseLeftButtonPress", {}},
                 {"keyboardPressKey", {{"code", 65}}}}) {
            try {
                test::run(channel().invoke(method, arguments));
                ADD_FAILURE() << method.toStdString() << " went through, attempt " << attempt;
            } catch (const NativeError &error) {
                EXPECT_TRUE(error.message().contains("XTEST")) << error.message().toStdString();
            }
        }
    }
}

TEST_F(PointerTest, ALostServerIsANativeErrorNotAnExit)
{
    test::run(channel().mouseMoveAbs(0.5, 0.5, 0));
    stopServer();
    test::pumpEvents(std::chrono::milliseconds(100));
    EXPECT_THROW(test::run(channel().mouseLeftButtonPress()), NativeError);
    EXPECT_THROW(test::run(channel().mouseMoveAbs(0.5, 0.5, 0)), NativeError);
}

}  // namespace
}  // namespace zarvo
