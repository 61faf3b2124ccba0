// The account and password dialogs as a person uses them: typed into, submitted with Enter, answered by
// a server that says what each case needs.
#include "core/preferences.h"
#include "qml_scene_test.h"
#include "wait.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <stdexcept>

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

const QString kStoredCode = QStringLiteral("A1B2C3D4");
const QString kStoredPassword = QStringLiteral("oldpass1");

struct Case {
    const char *name;
    const char *dialog;  // "AccountModal" or "EditPwdModal"
    bool registerTab;
    QString code;                // typed into the device code field (account dialog)
    QString password;            // typed into the password field; the password dialog's field is cleared first
    std::optional<Json> answer;  // nothing: the request fails
    QString toast;
    QStringList requests;  // what reached the server
    bool staysOpen;
    bool verifyAccountErr;
    QString sentType;  // the bridge message, "" for none
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

const Json kAccepted = {{"code", 200}, {"data", nullptr}, {"msg", "ok"}};
const Json kWrongPassword = {{"code", 401}, {"data", nullptr}, {"msg", "设备码或密码错误"}};

const Case kCases[] = {
    {"seven digits",
     "AccountModal",
     false,
     "1234567",
     "abcdefgh",
     kAccepted,
     "设备码和连接密码要求8位！",
     {},
     true,
     false,
     ""},
    {"an empty field wins over a short one",
     "AccountModal",
     false,
     "",
     "abc",
     kAccepted,
     "设备码和连接密码不能为空",
     {},
     true,
     false,
     ""},
    {"the ninth character is ignored",
     "AccountModal",
     false,
     "123456789",
     "abcdefghi",
     kAccepted,
     "登录成功！",
     {"login 12345678 abcdefgh"},
     false,
     false,
     "handleLogin"},
    {"a refused login stays open",
     "AccountModal",
     false,
     "12345678",
     "abcdefgh",
     kWrongPassword,
     "设备码或密码错误",
     {"login 12345678 abcdefgh"},
     true,
     true,
     ""},
    {"registration logs in the same way",
     "AccountModal",
     true,
     "87654321",
     "hgfedcba",
     kAccepted,
     "注册成功！",
     {"register 87654321 hgfedcba"},
     false,
     false,
     "handleLogin"},
    {"a failed registration request is toasted",
     "AccountModal",
     true,
     "87654321",
     "hgfedcba",
     std::nullopt,
     "connection refused",
     {"register 87654321 hgfedcba"},
     true,
     false,
     ""},
    {"the same password",
     "EditPwdModal",
     false,
     "",
     kStoredPassword,
     kAccepted,
     "新密码不能与旧密码相同！",
     {},
     true,
     false,
     ""},
    {"an accepted change",
     "EditPwdModal",
     false,
     "",
     "newpass1",
     kAccepted,
     "更新连接密码成功！",
     {"update A1B2C3D4 oldpass1 newpass1"},
     false,
     false,
     "handleUpdatePassword"},
    {"a refused change closes the dialog",
     "EditPwdModal",
     false,
     "",
     "newpass1",
     kWrongPassword,
     "设备码或密码错误",
     {"update A1B2C3D4 oldpass1 newpass1"},
     false,
     true,
     ""},
    {"a failed change request stays open",
     "EditPwdModal",
     false,
     "",
     "newpass1",
     std::nullopt,
     "connection refused",
     {"update A1B2C3D4 oldpass1 newpass1"},
     true,
     false,
     ""},
};

class AccountDialogsSceneTest : public test::QmlSceneTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadScene(kScene, shell)); }

    void typeInto(const char *field, const QString &text, bool clear = false)
    {
        QQuickItem *input = item(field);
        ASSERT_TRUE(input) << field;
        input->forceActiveFocus();
        if (clear)
            QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : text)
            QTest::keyClick(window.get(), ch.toLatin1());
    }
    void clickOn(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene({target->width() / 2, target->height() / 2});
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    QCoro::Task<Json> answer(QString request)
    {
        requests.append(request);
        if (!serverAnswer)
            throw std::runtime_error("connection refused");
        co_return *serverAnswer;
    }

    std::optional<Json> serverAnswer;
    QStringList requests;
    QStringList sent;
    AppShell shell{Controller::instance(), [this](const QString &frame) { sent.append(frame); },
                   AccountApi{
                       .login =
                           [this](QString uuid, QString password) {
                               return answer(QStringList{"login", uuid, password}.join(' '));
                           },
                       .registerDevice =
                           [this](QString uuid, QString password) {
                               return answer(QStringList{"register", uuid, password}.join(' '));
                           },
                       .updatePassword =
                           [this](QString uuid, QString password, QString newPassword) {
                               return answer(QStringList{"update", uuid, password, newPassword}.join(' '));
                           },
                   }};
};

class AccountDialogEdgeCases : public AccountDialogsSceneTest, public testing::WithParamInterface<Case> {};

TEST_P(AccountDialogEdgeCases, EdgeCase)
{
    const Case &c = GetParam();
    Controller &store = Controller::instance();
    const bool editing = QByteArray(c.dialog) == "EditPwdModal";
    if (editing) {
        store.deskUserUuid.set(kStoredCode);
        store.deskUserPassword.set(kStoredPassword);
    }
    serverAnswer = c.answer;
    const int id = shell.showCustomDialog(QString::fromUtf8(c.dialog));
    ASSERT_TRUE(test::waitUntil([&] { return item(editing ? "newPasswordInput" : "deviceCodeInput"); }));

    if (c.registerTab)
        clickOn(item("registerTab"));
    if (editing) {
        typeInto("newPasswordInput", c.password, true);
    } else {
        typeInto("deviceCodeInput", c.code);
        typeInto("passwordInput", c.password);
    }
    QTest::keyClick(window.get(), Qt::Key_Return);

    ASSERT_TRUE(test::waitUntil([&] { return !shell.toasts()->texts().isEmpty(); }));
    EXPECT_EQ(shell.toasts()->texts(), QStringList{c.toast});
    EXPECT_EQ(requests, c.requests);
    EXPECT_TRUE(test::waitUntil([&] { return shell.dialogs()->isOpen(id) == c.staysOpen; }));
    EXPECT_EQ(store.verifyAccountErr.get(), c.verifyAccountErr);
    if (c.sentType.isEmpty()) {
        EXPECT_TRUE(sent.isEmpty()) << sent.join('\n').toStdString();
        return;
    }
    // The pair reached the store, the preferences and, in the bridge frame, the service process.
    const QStringList typed = c.requests.first().split(' ');
    const QString &code = typed.at(1);
    const QString &password = typed.last();
    EXPECT_EQ(store.deskUserUuid.get(), code);
    EXPECT_EQ(store.deskUserPassword.get(), password);
    EXPECT_EQ(Preferences::instance().read(CacheKey::deskUserPassword), password);
    ASSERT_EQ(sent.size(), 1);
    const Json frame = parseJson(sent.first());
    EXPECT_EQ(frame["type"], c.sentType.toStdString());
    EXPECT_FALSE(frame.contains("id"));
    const Json data = parseJson(toQString(frame["data"]));
    EXPECT_EQ(data, (Json{{"deskUserUuid", code.toStdString()}, {"deskUserPassword", password.toStdString()}}));
}

TEST_F(AccountDialogsSceneTest, TabMovesThroughTheFieldsTheEyeKeepsTheTextAndEscCloses)
{
    const int id = shell.showCustomDialog("AccountModal");
    ASSERT_TRUE(test::waitUntil([&] { return item("deviceCodeInput") && item("deviceCodeInput")->hasActiveFocus(); }));
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QQuickItem *password = item("passwordInput");
    ASSERT_TRUE(password->hasActiveFocus());
    for (const char ch : std::string("secret12"))
        QTest::keyClick(window.get(), ch);
    EXPECT_EQ(password->property("echoMode").toInt(), 2);  // TextInput.Password
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QQuickItem *eye = item("passwordEye");
    ASSERT_TRUE(eye->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(password->property("echoMode").toInt(), 0);  // TextInput.Normal
    EXPECT_EQ(password->property("text").toString(), "secret12");
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_TRUE(item("accountSubmit")->hasActiveFocus());

    // Every control Tab reaches tells a screen reader what it is.
    QAccessible::setActive(true);
    int controls = 0;
    std::function<void(QQuickItem *)> visit = [&](QQuickItem *from) {
        for (QQuickItem *child : from->childItems()) {
            if (child->isVisible() && child->activeFocusOnTab()) {
                ++controls;
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(child);
                ASSERT_TRUE(accessible);
                EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << child->objectName().toStdString();
            }
            visit(child);
        }
    };
    visit(window->contentItem());
    EXPECT_EQ(controls, 7);  // close, the two tabs, two fields, the eye, 确定

    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !shell.dialogs()->isOpen(id); }));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, AccountDialogEdgeCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
}  // namespace zarvo
