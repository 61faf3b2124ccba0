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

}  // namespace
}  // namespace zarvo
