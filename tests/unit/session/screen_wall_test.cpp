// The screen wall's configuration, capture timer, guards and stops, on the fake native side and the
// manual clock.
#include "core/time_lock.h"
#include "dispatch_fixture.h"
#include "session/screen_wall_control.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class ScreenWallTest : public test::DispatchTest {
protected:
    void configure(const Json &config) { handle(Json{{"msgType", "updateScreenWallConfig"}, {"data", config}}); }
    void start()
    {
        // The tests hand the configuration over; a start finds the fetch done a moment ago.
        useLock(QStringLiteral("handleScreenWallConfig"), 0);
        handle(Json{{"msgType", "startHandleScreenWallConfig"}});
    }
    void restoreDefaults()
    {
        store().screenWallQuality.set(10);
        store().screenWallScale.set(10);
        store().screenWallMaxkb.set(100);
        store().screenWallDelay.set(1000);
        store().screenWallSetimg.set("none");
    }
    int captures() { return int(native().callsOf("captureScreen").size()); }
    bool active() { return state.commands().screenWall().screenWallActive(); }
    QVariantMap lastCapture() { return native().callsOf("captureScreen").last().arguments; }
    // The store's configuration as {quality, scale, maxkb, delay, setimg}.
    Json stored()
    {
        return Json{{"quality", store().screenWallQuality.get()},
                    {"scale", store().screenWallScale.get()},
                    {"maxkb", store().screenWallMaxkb.get()},
                    {"delay", store().screenWallDelay.get()},
                    {"setimg", toStd(store().screenWallSetimg.get())}};
    }
};

TEST_F(ScreenWallTest, OnlyMembersOfTheRightKindAreTaken)
{
    struct Case {
        const char *config;
        const char *expected;
    };
    const Case cases[] = {
        {R"({"quality":30,"scale":20,"maxkb":50,"delay":500,"setimg":"http"})",
         R"({"quality":30,"scale":20,"maxkb":50,"delay":500,"setimg":"http"})"},
        {R"({"scale":"20","quality":30.0,"maxkb":true,"delay":null,"setimg":1})",
         R"({"quality":10,"scale":10,"maxkb":100,"delay":1000,"setimg":"none"})"},
        {R"({"delay":50})", R"({"quality":10,"scale":10,"maxkb":100,"delay":100,"setimg":"none"})"},
        {R"({"delay":-5,"maxkb":4294967296,"scale":-2147483649})",
         R"({"quality":10,"scale":10,"maxkb":100,"delay":100,"setimg":"none"})"},
        {R"({"setimg":"smoke signals"})",
         R"({"quality":10,"scale":10,"maxkb":100,"delay":1000,"setimg":"smoke signals"})"},
        {R"("not an object")", R"({"quality":10,"scale":10,"maxkb":100,"delay":1000,"setimg":"none"})"},
    };
    for (const Case &c : cases) {
        restoreDefaults();
        state.screenWall().handleScreenWallConfigData(Json::parse(c.config));
        EXPECT_EQ(stored(), Json::parse(c.expected)) << c.config;
    }
}

TEST_F(ScreenWallTest, AChangeRestartsTheCaptureAfter300MsAndTheSameValuesDoNot)
{
    start();
    configure({{"setimg", "http"}, {"delay", 500}, {"scale", 20}, {"quality", 30}});
    advance(299ms);
    EXPECT_EQ(captures(), 0);
    advance(1ms);
    ASSERT_EQ(captures(), 1) << "one at once";
    EXPECT_EQ(lastCapture(), (QVariantMap{{"quality", 30}, {"scale", 0.2}}));
    advance(1000ms);
    EXPECT_EQ(captures(), 3) << "then one every 500 ms";

    // t = 1300: the same values again leave the timer's rhythm alone (a restart would capture at 1600).
    configure({{"setimg", "http"}, {"delay", 500}, {"scale", 20}, {"quality", 30}});
    advance(300ms);
    EXPECT_EQ(captures(), 3);
    advance(200ms);
    EXPECT_EQ(captures(), 4) << "the tick at t = 1800";
    EXPECT_EQ(memoryLog().count("屏幕墙参数变了，重新处理"), 1);

    // A new delay: after 300 ms one capture at once, then the new period.
    configure({{"delay", 2000}});
    advance(300ms);
    EXPECT_EQ(captures(), 5);
    advance(1999ms);
    EXPECT_EQ(captures(), 5);
    advance(1ms);
    EXPECT_EQ(captures(), 6);
}

TEST_F(ScreenWallTest, ADelayUnderTheFloorIsNoChangeTheSecondTime)
{
    start();
    configure({{"setimg", "ws"}, {"delay", 50}});
    advance(300ms);
    EXPECT_EQ(captures(), 1);
    configure({{"delay", 50}});
    advance(250ms);
    EXPECT_EQ(captures(), 3) << "every 100 ms, not restarted";
    EXPECT_EQ(memoryLog().count("屏幕墙参数变了，重新处理"), 1);
}

TEST_F(ScreenWallTest, CaptureIsThrottledAndNativeErrorsAreTraced)
{
    const int scale = store().screenWallScale.get();
    test::run(state.screenWall().captureScreen(10, scale));
    test::run(state.screenWall().captureScreen(10, scale));
    EXPECT_EQ(captures(), 1);
    EXPECT_TRUE(memoryLog().contains("间隔小于100毫秒，不获取屏幕截图"));
    advance(100ms);
    native().answer("captureScreen", FakePlatform::Failure{"no screen"});
    test::run(state.screenWall().captureScreen(10, scale));
    EXPECT_EQ(captures(), 2);
    EXPECT_TRUE(consoleHas("captureScreen-错误: 'no screen'"));
}

// The wall shows only a desktop of a user the account online serves.
TEST_F(ScreenWallTest, AnotherUsersDesktopIsNotCaptured)
{
    native().answer(
        "getDesktopSession",
        QVariant(QVariantMap{{"display", ":1"}, {"user", "other"}, {"uid", FakePlatform::kDesktopUid + 1}}));
    test::run(state.screenWall().captureScreen(10, 10));
    EXPECT_EQ(captures(), 0);
    EXPECT_TRUE(consoleHas(OnlineAccount::otherUsersDesktop()));
}

TEST_F(ScreenWallTest, TheWatchEndsEverything10SecondsAfterTheLastStart)
{
    start();
    configure({{"setimg", "udp"}, {"delay", 1000}});
    advance(5s);
    start();
    advance(9s);
    EXPECT_TRUE(active());
    const int before = captures();
    advance(1s);
    EXPECT_FALSE(active());
    EXPECT_EQ(store().screenWallSetimg.get(), "none");
    advance(10s);
    EXPECT_EQ(captures(), before + 1) << "the tick due as the watch ended, then none";
}

TEST_F(ScreenWallTest, TransportNoneStopsTheCaptureAndTheWatch)
{
    start();
    configure({{"setimg", "cdn"}, {"delay", 200}});
    advance(500ms);
    ASSERT_TRUE(state.screenWall().capturing());
    store().screenWallSetimg.set("none");
    EXPECT_FALSE(active());
    EXPECT_FALSE(state.screenWall().capturing());
    const int stopped = captures();
    advance(20s);
    EXPECT_EQ(captures(), stopped);

    // A configuration that turns the wall off by itself does the same.
    start();
    configure({{"setimg", "http"}});
    advance(300ms);
    ASSERT_TRUE(state.screenWall().capturing());
    configure({{"setimg", "none"}, {"delay", 300}});
    EXPECT_FALSE(active());
    EXPECT_FALSE(state.screenWall().capturing());
}

TEST_F(ScreenWallTest, NothingIsCapturedWhileTheWallIsNotRequested)
{
    configure({{"setimg", "http"}, {"delay", 100}});
    advance(2s);
    EXPECT_EQ(captures(), 0);
    EXPECT_FALSE(state.screenWall().capturing());
}

TEST_F(ScreenWallTest, OnlyASuccessfulCaptureEventIsPublished)
{
    store().screenWallSetimg.set("smoke signals");
    const QVariantMap events[] = {
        {{"type", "captureScreen"}, {"code", 1}, {"data", QByteArray("RIFF")}},
        {{"type", "somethingElse"}, {"code", 0}, {"data", QByteArray("RIFF")}},
    };
    for (const QVariantMap &event : events)
        native().pushEvent(event);
    EXPECT_FALSE(consoleHas("screenWallSetimg:"));
    native().pushEvent({{"type", "captureScreen"}, {"code", 0}, {"data", QByteArray("RIFF")}});
    EXPECT_TRUE(
        consoleHas("screenWallSetimg:smoke signals,screenWallQuality:10,screenWallScale:10,screenWallDelay:1000"));
}

TEST_F(ScreenWallTest, ThePictureRecordIsTheBytesAndTheirDataUrl)
{
    const auto picture =
        pictureFromCaptureEvent({{"type", "captureScreen"}, {"code", 0}, {"data", QByteArray("\x01\xff", 2)}});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->list, QByteArray("\x01\xff", 2));
    EXPECT_EQ(picture->str, "data:image/webp;base64,Af8=");
}

}  // namespace
}  // namespace zarvo
