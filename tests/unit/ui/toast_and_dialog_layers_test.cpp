#include "shell/ad_click.h"
#include "shell/start_dialogs.h"
#include "test_environment.h"
#include "view/dialog_layer.h"
#include "view/toast_stack.h"

#include <QCoreApplication>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

using ToastStackTest = test::AgentTest;
using StartDialogsTest = test::AgentTest;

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

// The dialogs the start opens by itself come one at a time, whichever answer arrives first.
TEST_F(StartDialogsTest, TheyComeOneAtATimeAForcedUpdateFirst)
{
    struct Case {
        const char *what;
        QStringList requests;
        bool forced;
        QStringList shownFirst;  // the layer, bottom first, after the requests
        QStringList shownNext;   // after the top one closes
    };
    const QString update = "UpdateModal";
    const QString messages = "MsgCenter";
    for (const Case &test : {
             Case{"forced update, then messages", {update, messages}, true, {update}, {messages}},
             Case{
                 "messages, then a forced update above them", {messages, update}, true, {messages, update}, {messages}},
             Case{"messages, then an update that waits", {messages, update}, false, {messages}, {update}},
             Case{"update, then messages", {update, messages}, false, {update}, {messages}},
         }) {
        DialogLayer dialogs;
        StartDialogs start(dialogs, [&] { return test.forced; });
        for (const QString &kind : test.requests)
            start.request(kind);
        EXPECT_EQ(dialogs.kinds(), test.shownFirst) << test.what;
        dialogs.remove(dialogs.data(dialogs.index(dialogs.rowCount() - 1), DialogLayer::IdRole).toInt());
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.kinds(), test.shownNext) << test.what;
        EXPECT_TRUE(start.waiting().isEmpty()) << test.what;
    }
}

TEST(AdClickTest, AnEntryWithoutALinkDoesNothingTheOthersAreRecordedAndOpenByTheirMode)
{
    const auto ad = [](const char *mode, const char *link) {
        QVariantMap entry{{"id", 12}, {"field_f", mode}};
        if (link)
            entry.insert("field_g", link);
        return entry;
    };
    const AdClick nothing{};
    const AdClick recorded{.record = true};
    const AdClick browser{.record = true, .open = AdClick::Browser};
    const AdClick webView{.record = true, .open = AdClick::WebView};
    const struct {
        QVariantMap ad;
        bool fullScreen;
        AdClick click;
    } cases[] = {
        {ad("browser", ""), false, nothing},
        {ad("webview", nullptr), false, nothing},
        {ad("browser", "  "), true, nothing},
        {ad("browser", "https://a.example/"), false, browser},
        {ad("webview", "https://a.example/"), false, webView},
        {ad("webview", "https://a.example/"), true, recorded},
        {ad("browser", "https://a.example/"), true, browser},
        {ad("other", "https://a.example/"), false, recorded},
    };
    for (const auto &test : cases)
        EXPECT_EQ(adClick(test.ad, test.fullScreen), test.click)
            << test.ad.value("field_f").toString().toStdString() << " " << test.fullScreen;
}

}  // namespace
}  // namespace zarvo
