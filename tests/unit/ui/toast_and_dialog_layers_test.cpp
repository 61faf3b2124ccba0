#include "test_environment.h"
#include "view/dialog_layer.h"
#include "view/toast_stack.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;

using ToastStackTest = test::AgentTest;

TEST_F(ToastStackTest, EachToastIsItsOwnLayerAndGoesAfterItsOwnDuration)
{
    ToastStack toasts;
    toasts.show("first", 3000);
    advance(1000ms);
    toasts.show("second", 1000);
    EXPECT_EQ(toasts.texts(), QStringList({"first", "second"}));  // the newest last, drawn on top
    advance(999ms);
    EXPECT_EQ(toasts.texts(), QStringList({"first", "second"}));
    advance(1ms);
    EXPECT_EQ(toasts.texts(), QStringList({"first"}));
    advance(1000ms);
    EXPECT_TRUE(toasts.texts().isEmpty());
}

TEST_F(ToastStackTest, DurationZeroOrLessStaysUntilRemoved)
{
    ToastStack toasts;
    const int kept = toasts.show("kept", 0);
    const int alsoKept = toasts.show("also kept", -5);
    toasts.show("brief", 500);
    advance(1h);
    EXPECT_EQ(toasts.texts(), QStringList({"kept", "also kept"}));
    EXPECT_EQ(clock().pendingCalls(), 0);
    toasts.remove(kept);
    EXPECT_EQ(toasts.texts(), QStringList({"also kept"}));
    toasts.remove(kept);  // a second removal is harmless
    toasts.remove(alsoKept);
    EXPECT_EQ(toasts.rowCount(), 0);
}

TEST_F(ToastStackTest, RemovingEarlyCancelsItsTimer)
{
    ToastStack toasts;
    const int id = toasts.show("gone early", 3000);
    toasts.remove(id);
    EXPECT_EQ(clock().pendingCalls(), 0);
}

TEST(DialogLayerTest, DialogsStackAndLeaveTheTitleBarUncovered)
{
    DialogLayer dialogs;
    const int first = dialogs.show("UpdateModal");
    const int second = dialogs.show("Modal", {{"message", "x"}});
    EXPECT_EQ(dialogs.kinds(), QStringList({"UpdateModal", "Modal"}));
    dialogs.remove(first);
    EXPECT_FALSE(dialogs.isOpen(first));
    EXPECT_TRUE(dialogs.isOpen(second));
    EXPECT_EQ(DialogLayer::area(QSizeF(600, 600)), QRectF(0, 34, 600, 566));
    EXPECT_EQ(DialogLayer::area(QSizeF(600, 20)), QRectF(0, 34, 600, 0));
}

}  // namespace
}  // namespace zarvo
