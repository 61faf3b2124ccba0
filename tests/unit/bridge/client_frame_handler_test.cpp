#include "app/process_role.h"
#include "bridge/bridge_message.h"
#include "bridge/client_frame_handler.h"
#include "bridge_test.h"
#include "wait.h"

namespace zarvo {
namespace {

class ClientFrameHandlerTest : public test::BridgeTest {
protected:
    static QString frame(const QString &type, const Json &data, bool withId = false)
    {
        return makeBridgeFrame(type, dumpCompact(data), withId);
    }
    // As the UI process handles it: the wheel is injected when the command line said hide=1.
    static void handle(const QString &frame)
    {
        handleBridgeClientFrame(frame, [] { return startedHidden(store().args.get()); });
    }
    void scroll(const QVariant &hide, const Json &data)
    {
        store().args.set(hide.isValid() ? QVariantMap{{"hide", hide}} : QVariantMap{});
        handle(frame("mouseScroll", data, true));
        QCoreApplication::processEvents();
    }
    QList<FakePlatform::Call> scrolls() { return native().callsOf("mouseScroll"); }
};

TEST_F(ClientFrameHandlerTest, EachMessageSetsItsStoreField)
{
    handle(frame("updateSocketStatus", Json{{"socketStatus", "connected"}}));
    EXPECT_EQ(store().socketStatus.get(), "connected");
    handle(frame("updateSocketId", Json{{"socketId", "sock-1"}}));
    EXPECT_EQ(store().socketId.get(), "sock-1");
    handle(frame("setShowRtcMap", Json{{"s1", {{"remoteDeskUserUuid", "R1"}}}}, true));
    EXPECT_EQ(store().showRtcMap.get(), (QVariantMap{{"s1", QVariantMap{{"remoteDeskUserUuid", "R1"}}}}));
    const QString toast = dumpCompact(Json{{"str", "hello"}, {"duration", 2000}, {"id", "abcdefgh"}});
    handle(makeBridgeFrame("showCustomToast", toast, true));
    EXPECT_EQ(store().toastText.get(), toast);  // the nested text itself, not the toast's words
    const QString powerBoot = dumpCompact(Json{{"value", true}, {"ok", false}, {"id", "k3J9xQ2a"}});
    handle(makeBridgeFrame("powerBootResult", powerBoot));
    EXPECT_EQ(store().powerBootResult.get(), powerBoot);
    EXPECT_FALSE(logged("webSocketClientConnect catch"));
}

TEST_F(ClientFrameHandlerTest, ScrollReachesTheNativeSideOnlyInTheHiddenUi)
{
    scroll("1", Json{{"dx", 3}, {"dy", -2.5}});
    ASSERT_EQ(scrolls().size(), 1);
    EXPECT_EQ(scrolls()[0].arguments.value("dx").typeId(), QMetaType::Double);  // an integer becomes a real
    EXPECT_EQ(scrolls()[0].arguments.value("dx").toDouble(), 3.0);
    EXPECT_EQ(scrolls()[0].arguments.value("dy").toDouble(), -2.5);

    scroll(QVariant(), Json{{"dx", 1}, {"dy", 1}});
    scroll("2", Json{{"dx", 1}, {"dy", 1}});
    EXPECT_EQ(scrolls().size(), 1);
    EXPECT_FALSE(logged("webSocketClientConnect catch"));

    scroll("one", Json{{"dx", 1}, {"dy", 1}});
    scroll("1", Json{{"dx", "1"}, {"dy", 1}});
    EXPECT_EQ(scrolls().size(), 1);
    EXPECT_EQ(loggedCount("webSocketClientConnect catch"), 2);
}

TEST_F(ClientFrameHandlerTest, ANativeScrollFailureIsPrinted)
{
    native().answer("mouseScroll", FakePlatform::Failure{"no display"});
    scroll("1", Json{{"dx", 0}, {"dy", 1}});
    EXPECT_TRUE(test::waitUntil([&] { return consoleHas("mouseScroll-错误: 'no display'"); }));
}

TEST_F(ClientFrameHandlerTest, BadAndUnknownFramesChangeNothing)
{
    const QVariantMap before = bridgeFields();
    for (const QString &bad : {QString("{"), QString(R"({"type":"updateSocketId","data":{"socketId":"x"}})"),
                               frame("updateSocketStatus", Json{{"socketStatus", 1}}),
                               makeBridgeFrame("setShowRtcMap", "[]"), QString(200, QLatin1Char('['))}) {
        handle(bad);
        EXPECT_EQ(bridgeFields(), before) << bad.toStdString();
    }
    EXPECT_EQ(loggedCount("webSocketClientConnect catch"), 5);
    handle(frame("handleLogin", Json{{"deskUserUuid", "X"}, {"deskUserPassword", "pw-9"}}));
    EXPECT_EQ(bridgeFields(), before);
    EXPECT_EQ(loggedCount("webSocketClientConnect catch"), 5);
    EXPECT_FALSE(loggedContaining("pw-9"));  // every logged frame is masked
    handle(frame("updateSocketId", Json{{"socketId", "later"}}));
    EXPECT_EQ(store().socketId.get(), "later");
}

}  // namespace
}  // namespace zarvo
