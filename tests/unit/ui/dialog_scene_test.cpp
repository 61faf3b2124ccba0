// The dialog and toast layers as the window draws them.
#include "qml_scene_test.h"
#include "wait.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zarvo {
namespace {

constexpr char kScene[] = R"(
import QtQuick
import QtQuick.Window
import ZarvoDesk
Window {
    width: 600
    height: 600
    visible: true
    DialogHost { anchors.fill: parent }
    ToastHost { anchors.fill: parent }
}
)";

class DialogSceneTest : public test::QmlSceneTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadScene(kScene, shell)); }

    bool shownAt(QQuickItem *target) const { return target && target->isVisible() && target->opacity() > 0; }
    void click(QPoint where) { QTest::mouseClick(window.get(), Qt::LeftButton, {}, where); }

    AppShell shell{Controller::instance(), [](const QString &) {}};
};

TEST_F(DialogSceneTest, ADialogCoversTheWindowBelowTheTitleBar)
{
    shell.showCustomDialog("Modal", {{"message", "请使用浏览器打开：\nftp://x"}});
    QQuickItem *dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = item("dialog_Modal")) && dialog->childItems().size(); }));
    EXPECT_EQ(dialog->mapRectToScene(dialog->boundingRect()), QRectF(0, 34, 600, 566));
    QQuickItem *card = item("card");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->width(), 320);
    EXPECT_GE(card->mapToScene({0, 0}).y(), 34);

    click({300, 20});  // the title bar area stays the window's: the dialog does not take the click
    EXPECT_TRUE(shell.dialogs()->isOpen(1));
    click({10, 300});  // the dimmed area closes it
    EXPECT_TRUE(test::waitUntil([&] { return !item("dialog_Modal"); }));
}

TEST_F(DialogSceneTest, AForcedUpdateStaysUntilTheServerStopsForcingIt)
{
    Controller::instance().versionInfo.setKey("forceUpdate", 1);
    const int id = shell.showCustomDialog("UpdateModal");
    ASSERT_TRUE(test::waitUntil([&] { return item("panelClose") != nullptr; }));
    EXPECT_FALSE(shownAt(item("panelClose")));
    click({10, 300});
    QTest::qWait(50);
    EXPECT_TRUE(shell.dialogs()->isOpen(id));
    EXPECT_TRUE(shownAt(item("updateNow")));

    Controller::instance().versionInfo.setKey("forceUpdate", 0);
    EXPECT_TRUE(shownAt(item("panelClose")));
    click({10, 300});
    EXPECT_TRUE(test::waitUntil([&] { return !shell.dialogs()->isOpen(id); }));
}

TEST_F(DialogSceneTest, ToastsLieOnTopOfEachOtherAndAboveDialogs)
{
    shell.showCustomDialog("Tutorial");
    shell.showCustomToast("first", 0);
    shell.showCustomToast("second", 0);
    ASSERT_TRUE(test::waitUntil([&] { return items("toast").size() == 2; }));
    QQuickItem *toastLayer = items("toast")[0]->parentItem();
    QQuickItem *dialogLayer = item("dialog_Tutorial")->parentItem();
    const QList<QQuickItem *> layers = window->contentItem()->childItems();
    EXPECT_GT(layers.indexOf(toastLayer), layers.indexOf(dialogLayer));
    const QList<QQuickItem *> toasts = toastLayer->childItems();
    EXPECT_LT(toasts.indexOf(items("toast")[0]), toasts.indexOf(items("toast")[1]));
}

TEST_F(DialogSceneTest, TheSettingsDialogsShowTheStoreAndTheRelayCredentialStartsHidden)
{
    Controller &store = Controller::instance();
    store.customTurnServer.setKey("urls", "turn:relay.example:3478");
    store.customTurnServer.setKey("credential", "s3cret");
    store.customWssServer.setKey("wss", "wss://signal.example");
    store.udpIp.set("203.0.113.9");
    const struct {
        const char *kind;
        QVariantMap props;
        const char *title;
    } dialogs[] = {{"LogModal", {}, "日志列表"},
                   {"ServiceModal", {}, "服务统计"},
                   {"ApiServerModal", {{"server", 0}}, "自定义api服务器"},
                   {"WssServerModal", {{"server", 1}}, "自定义wss服务器"},
                   {"TurnServerModal", {{"server", 2}}, "自定义中继服务器"}};
    for (const auto &dialog : dialogs) {
        const int id = shell.showCustomDialog(dialog.kind, dialog.props);
        ASSERT_TRUE(test::waitUntil([&] { return item("panelClose") != nullptr; })) << dialog.kind;
        QQuickItem *panel = item("panelClose");
        while (panel && !panel->property("title").isValid())
            panel = panel->parentItem();
        ASSERT_TRUE(panel) << dialog.kind;
        EXPECT_EQ(panel->property("title").toString(), QString::fromUtf8(dialog.title));
        if (QByteArray(dialog.kind) == "WssServerModal")
            EXPECT_EQ(item("serverAddressInput")->property("text").toString(), "wss://signal.example");
        if (QByteArray(dialog.kind) == "ServiceModal") {
            QStringList lines;
            for (QQuickItem *line : items("serviceLine"))
                lines.append(line->property("text").toString());
            EXPECT_EQ(lines, (QStringList{"udpIp:true", "wsClientOk:false"}));
        }
        if (QByteArray(dialog.kind) == "TurnServerModal") {
            QQuickItem *credential = item("turnCredentialInput");
            EXPECT_EQ(credential->property("text").toString(), "s3cret");
            EXPECT_EQ(credential->property("echoMode").toInt(), 2);  // TextInput.Password
            EXPECT_EQ(item("turnUrlsInput")->property("text").toString(), "turn:relay.example:3478");
        }
        shell.dialogs()->remove(id);
        ASSERT_TRUE(test::waitUntil([&] { return item("panelClose") == nullptr; }));
    }
}

TEST_F(DialogSceneTest, OnlyTheTopDialogShowsAndTheOneBelowComesBackWhole)
{
    Controller::instance().globalMsgList.set({});
    shell.showCustomDialog("MsgCenter");
    ASSERT_TRUE(test::waitUntil([&] { return shownAt(item("noMessages")); }));  // 暂无消息
    const int tip = shell.showCustomDialog("Modal", {{"message", "请使用浏览器打开：\nftp://x"}});
    ASSERT_TRUE(test::waitUntil([&] { return shownAt(item("tipText")); }));
    EXPECT_FALSE(item("dialog_MsgCenter")->isVisible());
    EXPECT_TRUE(item("dialog_Modal")->isVisible());

    shell.dialogs()->remove(tip);
    ASSERT_TRUE(test::waitUntil([&] { return item("dialog_MsgCenter") && item("dialog_MsgCenter")->isVisible(); }));
    EXPECT_TRUE(item("dialog_MsgCenter")->hasActiveFocus());
    Controller::instance().globalMsgList.set({QVariantMap{{"show_date", "2026-12-14"}, {"content", "<p>欢迎</p>"}}});
    EXPECT_TRUE(test::waitUntil([&] { return item("message") && !shownAt(item("noMessages")); }));
}

TEST_F(DialogSceneTest, AnAdvertisementWithoutALinkOpensNoTip)
{
    shell.setWindowShown(true);
    shell.openAd({{"id", 12}, {"field_b", "ad-home"}, {"field_f", "browser"}, {"field_g", ""}}, false);
    shell.openAd({{"id", 11}, {"field_b", "ad-fullscreen"}, {"field_f", "browser"}}, true);
    EXPECT_TRUE(shell.dialogs()->kinds().isEmpty());
    // One that cannot be opened still gets its tip, so the empty ones above were not merely late.
    shell.openAd({{"id", 13}, {"field_b", "ad-home"}, {"field_f", "browser"}, {"field_g", "ftp://files.example/a"}},
                 false);
    EXPECT_EQ(shell.dialogs()->kinds(), QStringList{"Modal"});
}

TEST_F(DialogSceneTest, TheExitDialogSaysWhatMinimisingDoesAndShowsThatItIsEnding)
{
    shell.exitFlow()->onWindowClose();  // no tray in this process
    ASSERT_TRUE(test::waitUntil([&] { return shownAt(item("noTrayNote")); }));
    EXPECT_EQ(item("exitOption0")->property("modelData").toString(), "最小化窗口");
    EXPECT_EQ(item("exitOption1")->property("modelData").toString(), "退出ZarvoDesk");
    EXPECT_FALSE(shownAt(item("exitingNote")));

    shell.exitFlow()->confirm(ExitFlow::Exit);
    ASSERT_TRUE(test::waitUntil([&] { return shownAt(item("exitingNote")); }));
    EXPECT_FALSE(shownAt(item("exitOption0")));
    EXPECT_FALSE(shownAt(item("noTrayNote")));
    EXPECT_FALSE(shownAt(item("panelClose")));  // it cannot be dismissed any more
    EXPECT_TRUE(item("exitConfirm")->property("busy").toBool());
    EXPECT_EQ(items("exitingNote")[0]->childItems().size(), 2);  // the dots and "正在退出 ZarvoDesk…"
    click({10, 300});
    QTest::qWait(50);
    EXPECT_TRUE(shell.exitFlow()->dialogOpen());
}

TEST_F(DialogSceneTest, TheLogListShowsEachLineAsPlainReadableText)
{
    Controller::instance().logList.set(
        {R"([2026-12-16 10:00:00]: webSocketClientConnect message:{"type":"updateSocketStatus","data":"{\"socketStatus\":\"connected\"}"})",
         "[2026-12-16 10:00:01]: <b>not bold</b> & <i>kept</i>"});
    shell.showCustomDialog("LogModal");
    ASSERT_TRUE(test::waitUntil([&] { return items("logLine").size() == 2; }));
    const QList<QQuickItem *> lines = items("logLine");
    EXPECT_EQ(
        lines[0]->property("text").toString(),
        R"([2026-12-16 10:00:00]: webSocketClientConnect message:{"type":"updateSocketStatus","data":{"socketStatus":"connected"}})");
    EXPECT_EQ(lines[1]->property("text").toString(), "[2026-12-16 10:00:01]: <b>not bold</b> & <i>kept</i>");
    for (QQuickItem *line : lines) {
        EXPECT_EQ(line->property("textFormat").toInt(), 0);  // Text.PlainText: never taken for markup
        EXPECT_EQ(line->property("wrapMode").toInt(), 4);    // Text.Wrap: at word boundaries where there are any
    }
}

}  // namespace
}  // namespace zarvo
