#include "dispatch_fixture.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class CommandDispatchTest : public test::DispatchTest {};

struct IssuedCase {
    const char *data;    // the remoteCmd data
    const char *method;  // the one native call issued
    QVariantMap arguments;
    const char *label;  // the console label
};

TEST_F(CommandDispatchTest, IssuesEachCommandWithItsArgumentsAndLabel)
{
    const IssuedCase cases[] = {
        {R"({"type":"mouseMove","x":0.5,"y":0.25,"screenid":1})",
         "mouseMoveAbs",
         {{"x", 0.5}, {"y", 0.25}, {"screenId", 1}},
         "mouseMove"},
        {R"({"type":"mouseMove","x":0.0,"y":1e0,"screenid":0})",
         "mouseMoveAbs",
         {{"x", 0.0}, {"y", 1.0}, {"screenId", 0}},
         "mouseMove"},
        {R"({"type":"mouseLeftButtonPress"})", "mouseLeftButtonPress", {}, "mouseLeftButtonPress"},
        {R"({"type":"mouseLeftButtonRelease"})", "mouseLeftButtonRelease", {}, "mouseLeftButtonRelease"},
        {R"({"type":"mouseRightButtonPress"})", "mouseRightButtonPress", {}, "mouseRightButtonPress"},
        {R"({"type":"mouseRightButtonRelease"})", "mouseRightButtonRelease", {}, "mouseRightButtonRelease"},
        {R"({"type":"mouseMiddleButtonPress"})", "mouseMiddleButtonPress", {}, "mouseMiddleButtonPress"},
        {R"({"type":"mouseMiddleButtonRelease"})", "mouseMiddleButtonRelease", {}, "mouseMiddleButtonRelease"},
        {R"({"type":"keyboardPressKey","key":[87,51]})",
         "keyboardPressCombinationKey",
         {{"modifierCode", 160}, {"primaryCode", 81}},
         "keyboardPressKey"},
        {R"({"type":"keyboardReleaseKey","key":[87,51,99]})",
         "keyboardReleaseCombinationKey",
         {{"modifierCode", 160}, {"primaryCode", 81}},
         "keyboardReleaseKey"},
        {R"({"type":"keyboardPressKey","key":[50]})", "keyboardPressKey", {{"code", 9}}, "keyboardPressKey"},
        {R"({"type":"keyboardReleaseKey","key":[12.0]})", "keyboardReleaseKey", {{"code", 123}}, "keyboardReleaseKey"},
        {R"({"type":"copyToClipboard","text":"你好"})", "copyToClipboard", {{"text", "你好"}}, "剪贴板"},
        {R"({"type":"phoneMouseDown","points":{"arr":[{"x":1,"y":2.5,"d":30}]}})",
         "phoneMouseDown",
         {{"x", 1.0}, {"y", 2.5}, {"duration", 30}},
         "左键按下"},
        {R"({"type":"phoneMouseMove","points":[1,{"a":2}]})",
         "phoneMouseMove",
         {{"json", R"([1,{"a":2}])"}},
         "左键滑动"},
        {R"({"type":"phoneMouseUp","points":{"arr":[{"x":1,"y":2,"d":5,"end":true}]}})",
         "phoneMouseUp",
         {{"x", 1.0}, {"y", 2.0}, {"duration", 5}, {"end", true}},
         "左键松开"},
        {R"({"type":"phoneVolumeUp"})", "phoneVolumeUp", {}, "音量+"},
        {R"({"type":"phoneVolumeDown"})", "phoneVolumeDown", {}, "音量-"},
        {R"({"type":"phoneVolumeShow"})", "phoneVolumeShow", {}, "显示音量"},
        {R"({"type":"phoneBackButton"})", "phoneBackButton", {}, "返回键"},
        {R"({"type":"phoneHomeButton"})", "phoneHomeButton", {}, "home键"},
        {R"({"type":"phoneMenuButton"})", "phoneMenuButton", {}, "任务键"},
    };
    for (const IssuedCase &entry : cases) {
        SCOPED_TRACE(entry.data);
        native().clearCalls();
        command(Json::parse(entry.data));
        ASSERT_EQ(native().methodsCalled(), QStringList{entry.method});
        EXPECT_EQ(native().calls()[0].arguments, entry.arguments);
        EXPECT_TRUE(consoleHas(QString::fromUtf8(entry.label)));
    }
    EXPECT_FALSE(failed());
}

TEST_F(CommandDispatchTest, RefusesWrongFieldsAndUnknownKeysWithoutIssuingAnything)
{
    const char *cases[] = {
        R"({"type":"mouseMove","x":0,"y":0.0,"screenid":1})",
        R"({"type":"mouseMove","x":0.5,"y":0.5,"screenid":1.0})",
        R"({"type":"mouseMove","x":0.5,"screenid":1})",
        R"({"type":"mouseMove","x":"0.5","y":0.5,"screenid":1})",
        R"({"type":"keyboardPressKey","key":[45]})",
        R"({"type":"keyboardPressKey","key":[999]})",
        R"({"type":"keyboardPressKey","key":[87,45]})",
        R"({"type":"keyboardReleaseKey","key":[]})",
        R"({"type":"keyboardPressKey","key":"50"})",
        R"({"type":"keyboardPressKey","key":["50"]})",
        R"({"type":"copyToClipboard","text":5})",
        R"({"type":"copyToClipboardAndCtrlV","text":"a","delay":"5"})",
        R"({"type":"phoneMouseDown","points":{"arr":[]}})",
        R"({"type":"phoneMouseUp","points":{"arr":[{"x":1,"y":2,"d":5}]}})",
        R"({"type":"phoneClipboard","txt":null})",
        R"({"type":"mouseScroll","dx":"1","dy":2})",
    };
    for (const char *data : cases) {
        SCOPED_TRACE(data);
        store().logList.set({});
        command(Json::parse(data));
        EXPECT_TRUE(native().calls().isEmpty());
        EXPECT_TRUE(failed());
        EXPECT_FALSE(memoryLog().contains("sendMessageToAllClients"));
    }
    EXPECT_TRUE(peer->sent.isEmpty());
}

TEST_F(CommandDispatchTest, DropsUnknownMessagesAndCommandsSilently)
{
    for (const char *message :
         {R"({"msgType":"remoteCmd","data":{"type":"mouseFly"}})", R"({"msgType":"remoteCmd","data":{"x":1}})",
          R"({"msgType":"remoteCmd","data":{"type":7}})", R"({"msgType":"startRtcResult","data":{}})",
          R"({"data":{"type":"mouseLeftButtonPress"}})", R"({"msgType":5})"})
        handleText(QString::fromUtf8(message));
    EXPECT_TRUE(native().calls().isEmpty());
    EXPECT_FALSE(failed());
}

TEST_F(CommandDispatchTest, LogsUndecodableMessagesAndSendsNothing)
{
    for (const char *message : {"{", "[1,2]", "\"text\"", R"({"msgType":"remoteCmd","data":[]})"}) {
        store().logList.set({});
        handleText(QString::fromUtf8(message));
        EXPECT_TRUE(failed()) << message;
    }
    EXPECT_TRUE(native().calls().isEmpty());
    EXPECT_TRUE(peer->sent.isEmpty());
}

TEST_F(CommandDispatchTest, PrintsEachMessageWithCredentialsMasked)
{
    handle(Json{{"msgType", "startRtcResult"}, {"data", {{"turnServer", {{"credential", "secret-c"}}}}}});
    EXPECT_TRUE(consoleHas("handleMsg"));
    for (const QString &line : console())
        EXPECT_FALSE(line.contains("secret-c")) << line.toStdString();
}

// Whoever reads the journal must not recover what the viewer typed, pasted, pointed at or sent.
TEST_F(CommandDispatchTest, InputClipboardAndFilesAreLoggedByTypeAndSizeOnly)
{
    const char *messages[] = {
        R"({"msgType":"remoteCmd","data":{"type":"copyToClipboardAndCtrlV","text":"pa55-Secret"}})",
        R"({"msgType":"remoteCmd","data":{"type":"copyToClipboard","text":"pa55-Secret"}})",
        R"({"msgType":"remoteCmd","data":{"type":"phoneClipboard","txt":"pa55-Secret"}})",
        R"({"msgType":"remoteCmd","data":{"type":"keyboardPressKey","key":[87,51]}})",
        R"({"msgType":"remoteCmd","data":{"type":"keyboardReleaseKey","key":[98765]}})",
        R"({"msgType":"remoteCmd","data":{"type":"mouseMove","x":0.123456,"y":0.5,"screenid":0}})",
        R"({"msgType":"remoteCmd","data":{"type":"phoneMouseDown","points":{"arr":[{"x":0.123456,"y":1,"d":1}]}}})",
        R"({"msgType":"remoteCmd","data":{"type":"pa55-Secret"}})",
        R"({"msgType":"fileTransfer","data":{"key":1,"name":"pa55-Secret.txt"}})",
        R"({"msgType":"remoteCmd","data":{"type":"copyToClipboard","text":"pa55-Secret)",
    };
    for (const char *message : messages)
        handleText(QString::fromUtf8(message));
    advance(1s);
    EXPECT_TRUE(consoleHas("handleMsg --- remoteCmd copyToClipboardAndCtrlV, 86 characters, from the data channel"));
    EXPECT_TRUE(consoleHas("handleMsg --- remoteCmd (no known type), 53 characters"));
    EXPECT_TRUE(consoleHas("handleMsg --- fileTransfer, 68 characters"));
    EXPECT_TRUE(consoleHas("the message is not JSON"));
    const QString everything = console().join('\n') + memoryLog();
    for (const char *secret : {"pa55", "\"key\"", "98765", "0.123456"})
        EXPECT_FALSE(everything.contains(QString::fromUtf8(secret))) << secret;
}

// Scrolling goes to the UI process to inject, except in a Wayland session, whose compositor takes input
// only from the service's own session with it.
TEST_F(CommandDispatchTest, ScrollingGoesToTheUiProcessOrToTheWaylandSession)
{
    const struct {
        const char *name;
        FakePlatform::Answer desktop;
        bool injectedHere;
    } cases[] = {
        {"x11", QVariant(QVariantMap{{"display", ":0"}, {"uid", 1000}, {"type", "x11"}}), false},
        {"wayland", QVariant(QVariantMap{{"display", ""}, {"uid", 1000}, {"type", "wayland"}}), true},
        {"no session", FakePlatform::Failure{"no one is logged in"}, false},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        native().answer("getDesktopSession", testCase.desktop);
        native().clearCalls();
        const QString forward =
            R"(sendMessageToAllClients {"type":"mouseScroll","data":"{\"dx\":1.5,\"dy\":-100}","id":")";
        const qsizetype forwardedBefore = memoryLog().count(forward);
        command(Json::parse(R"({"type":"mouseScroll","dx":1.5,"dy":-100})"));
        EXPECT_EQ(memoryLog().count(forward) - forwardedBefore, testCase.injectedHere ? 0 : 1)
            << memoryLog().toStdString();
        const auto injected = native().callsOf("mouseScroll");
        ASSERT_EQ(injected.size(), testCase.injectedHere ? 1 : 0);
        if (testCase.injectedHere) {
            EXPECT_EQ(injected[0].arguments.value("dx").toDouble(), 1.5);
            EXPECT_EQ(injected[0].arguments.value("dy").toDouble(), -100);
        }
    }
}

TEST_F(CommandDispatchTest, PastesAfterTheDelayOnceTheCopyIsDone)
{
    command(Json::parse(R"({"type":"copyToClipboardAndCtrlV","text":"abc"})"));
    EXPECT_EQ(native().methodsCalled(), QStringList{"copyToClipboard"});
    EXPECT_TRUE(consoleHas("剪贴板和粘贴"));
    advance(99ms);
    EXPECT_TRUE(native().callsOf("simulateCtrlV").isEmpty());
    advance(1ms);
    EXPECT_EQ(native().callsOf("simulateCtrlV").size(), 1);

    native().clearCalls();
    command(Json::parse(R"({"type":"copyToClipboardAndCtrlV","text":"abc","delay":0})"));
    advance(0ms);
    EXPECT_EQ(native().methodsCalled(), (QStringList{"copyToClipboard", "simulateCtrlV"}));
}

TEST_F(CommandDispatchTest, NoPasteWhenTheCopyTimesOut)
{
    native().hang("copyToClipboard");
    context().handleMsg(
        QString::fromUtf8(R"({"msgType":"remoteCmd","data":{"type":"copyToClipboardAndCtrlV","text":"x"}})"),
        CommandSource::DataChannel);
    advance(5s);
    advance(1s);
    EXPECT_TRUE(failed());
    EXPECT_TRUE(native().callsOf("simulateCtrlV").isEmpty());
}

TEST_F(CommandDispatchTest, NativeClipboardErrorIsPrintedByTheWrapper)
{
    native().answer("copyToClipboard", FakePlatform::Failure{"busy"});
    command(Json::parse(R"({"type":"copyToClipboard","text":"x"})"));
    EXPECT_TRUE(consoleHas("copyToClipboard-错误: 'busy'"));
    EXPECT_FALSE(failed());
}

// Outside text nested past any message of ours is refused while it is parsed, before anything walks it;
// a deep JSON text inside a text is shown unwalked. Either way the next command is handled.
TEST_F(CommandDispatchTest, DeeplyNestedInputIsRefusedAndTheNextCommandStillWorks)
{
    const auto brackets = [](int depth, char open, char close) {
        return QString(depth, QLatin1Char(open)) + QString(depth, QLatin1Char(close));
    };
    QString deepObject;
    for (int level = 0; level < 100000; ++level)
        deepObject += QStringLiteral("{\"a\":");
    deepObject += QStringLiteral("1") + QString(100000, QLatin1Char('}'));
    const struct {
        const char *what;
        QString text;
        bool refused;
    } cases[] = {
        {"array", QStringLiteral(R"({"msgType":"remoteCmd","data":%1})").arg(brackets(100000, '[', ']')), true},
        {"object", QStringLiteral(R"({"msgType":"remoteCmd","data":%1})").arg(deepObject), true},
        {"just past the cap",
         QStringLiteral(R"({"msgType":"remoteCmd","data":%1})").arg(brackets(kMaxJsonDepth, '[', ']')), true},
        {"JSON in a text",
         QStringLiteral(R"({"msgType":"remoteCmd","data":{"type":"copyToClipboard","text":"%1"}})")
             .arg(brackets(100000, '[', ']')),
         false},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        store().logList.set({});
        native().clearCalls();
        handleText(testCase.text);
        EXPECT_EQ(failed(), testCase.refused);
        command(Json::parse(R"({"type":"mouseLeftButtonPress"})"));
        EXPECT_TRUE(native().methodsCalled().contains("mouseLeftButtonPress"));
    }
}

// The service's own clipboard would reach nobody: the phone's text goes to the desktop's.
TEST_F(CommandDispatchTest, PhoneClipboardGoesToTheDesktopClipboard)
{
    command(Json::parse(R"({"type":"phoneClipboard","txt":"from phone"})"));
    ASSERT_EQ(native().callsOf("copyToClipboard").size(), 1);
    EXPECT_EQ(native().callsOf("copyToClipboard")[0].arguments.value("text"), "from phone");
    EXPECT_FALSE(failed());
    native().clearCalls();
    command(Json::parse(R"({"type":"phoneScreenLock"})"));
    EXPECT_TRUE(consoleHas("锁屏"));
    EXPECT_TRUE(native().calls().isEmpty());
}

TEST_F(CommandDispatchTest, ArrivesTheSameWayFromSignalling)
{
    context().handleMsg(QString::fromUtf8(R"({"msgType":"remoteCmd","data":{"type":"keyboardPressKey","key":[50]}})"),
                        CommandSource::Signalling);
    test::pumpEvents(10ms);
    EXPECT_EQ(native().methodsCalled(), QStringList{"keyboardPressKey"});
}

// Keys and buttons still down when the last session ends are released; released ones are not.
TEST_F(CommandDispatchTest, LastSessionEndReleasesHeldKeysAndButtons)
{
    command(Json::parse(R"({"type":"keyboardPressKey","key":[87,51]})"));
    command(Json::parse(R"({"type":"keyboardPressKey","key":[50]})"));
    command(Json::parse(R"({"type":"keyboardReleaseKey","key":[50]})"));
    command(Json::parse(R"({"type":"keyboardPressKey","key":[118]})"));
    command(Json::parse(R"({"type":"mouseLeftButtonPress"})"));
    command(Json::parse(R"({"type":"mouseRightButtonPress"})"));
    command(Json::parse(R"({"type":"mouseRightButtonRelease"})"));

    auto other = std::make_shared<FakePeer>("ctrl-b", "CTRL0002");
    context().rtcMap["ctrl-b"] = other;
    context().rtcMap.erase("ctrl-a");
    native().clearCalls();
    test::run(state.cleanup().handleClose());
    EXPECT_TRUE(native().callsOf("keyboardReleaseKey").isEmpty()) << "a session is still live";

    context().rtcMap.clear();
    test::run(state.cleanup().handleClose());
    QList<int> released;
    for (const auto &call : native().callsOf("keyboardReleaseKey"))
        released.append(call.arguments.value("code").toInt());
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (QList<int>{81, 160}));
    EXPECT_EQ(native().callsOf("mouseLeftButtonRelease").size(), 1);
    EXPECT_TRUE(native().callsOf("mouseRightButtonRelease").isEmpty());
    EXPECT_TRUE(state.cleanup().heldInput().empty());

    native().clearCalls();
    test::run(state.cleanup().handleClose());
    EXPECT_TRUE(native().callsOf("keyboardReleaseKey").isEmpty());
}

}  // namespace
}  // namespace zarvo
