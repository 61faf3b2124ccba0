// The connect screen drawn from the store: the connection lines, the viewers with their break, and the
// card without an account.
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
    height: 566
    visible: true
    ConnectPage { anchors.fill: parent }
    DialogHost { anchors.fill: parent }
}
)";

class ConnectPageSceneTest : public test::QmlSceneTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadScene(kScene, shell)); }

    QList<QQuickItem *> shown(const char *name) const
    {
        QList<QQuickItem *> found = items(name);
        found.removeIf([](QQuickItem *item) { return !item->isVisible(); });
        return found;
    }
    QString text(const char *name) const
    {
        const QList<QQuickItem *> found = shown(name);
        return found.isEmpty() ? QString() : found.first()->property("text").toString();
    }
    void press(QQuickItem *control)
    {
        control->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_Space);
    }

    QStringList sent;
    AppShell shell{Controller::instance(), [this](const QString &frame) { sent.append(frame); }};
};

TEST_F(ConnectPageSceneTest, TheStatusLineFollowsTheSignallingStateAndEachViewerHasItsBreak)
{
    Controller &store = Controller::instance();
    const struct {
        const char *status;
        const char *line;
    } lines[] = {{"", "正在连接..."},
                 {"connecting", "正在连接..."},
                 {"reconnecting", "重新连接..."},
                 {"connected", "已准备好连接"}};
    for (const auto &line : lines) {
        store.socketStatus.set(QString::fromUtf8(line.status));
        EXPECT_EQ(text("statusText"), QString::fromUtf8(line.line)) << line.status;
    }

    store.showRtcMap.set({{"socket-a", QVariantMap{{"remoteDeskUserUuid", "VIEWER01"}}},
                          {"socket-b", QVariantMap{{"remoteDeskUserUuid", "VIEWER02"}}}});
    ASSERT_TRUE(test::waitUntil([&] { return shown("sessionLine").size() == 2; }));
    EXPECT_TRUE(shown("statusLine").isEmpty());
    const QList<QQuickItem *> breaks = shown("breakRemote");
    ASSERT_EQ(breaks.size(), 2);
    press(breaks.at(1));
    ASSERT_EQ(sent.size(), 1);
    const Json frame = parseJson(sent.first());
    EXPECT_EQ(frame, (Json{{"type", "handleWsBreakRemote"},
                           {"data", R"({"remoteDeskUserUuid":"VIEWER02","sender":"socket-b"})"}}));

    // While reconnecting the viewers' lines give way to the connection's.
    store.socketStatus.set("reconnecting");
    EXPECT_TRUE(test::waitUntil([&] { return shown("sessionLine").isEmpty(); }));
    EXPECT_EQ(text("statusText"), "重新连接...");
}

TEST_F(ConnectPageSceneTest, WithoutAnAccountOnlyLoginAndTheEyeAreOffered)
{
    Controller &store = Controller::instance();
    store.deskUserUuid.set("A1B2C3D4");
    EXPECT_EQ(shown("loginLink").size(), 1);
    for (const char *control : {"copyInvitation", "editAccount", "editPassword"})
        EXPECT_TRUE(shown(control).isEmpty()) << control;
    EXPECT_EQ(text("passwordText"), "******");
    press(shown("passwordEye").first());
    EXPECT_EQ(text("passwordText"), "");
    EXPECT_TRUE(shown("verifyFailed").isEmpty());

    store.deskUserPassword.set("pass1234");
    store.verifyAccountErr.set(true);
    EXPECT_TRUE(shown("loginLink").isEmpty());
    EXPECT_EQ(text("passwordText"), "pass1234");
    EXPECT_EQ(shown("verifyFailed").size(), 1);
    press(shown("editPassword").first());
    EXPECT_EQ(shell.dialogs()->kinds(), QStringList{"EditPwdModal"});
}

}  // namespace
}  // namespace zarvo
