#include "core/time_lock.h"
#include "dispatch_fixture.h"

#include <QSignalSpy>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class DesktopCommandsTest : public test::DispatchTest {
protected:
    DesktopCommandsTest() { resetLocksForTesting(); }

    QList<int> displayIdsOf(const QString &method)
    {
        QList<int> ids;
        for (const auto &call : native().callsOf(method))
            ids.append(call.arguments.value("displayId").toInt());
        return ids;
    }
};

TEST_F(DesktopCommandsTest, PrivacyModesReachTheNativeSideMapped)
{
    const std::pair<const char *, int> cases[] = {{"3", 0}, {"2", 0}, {"7", 0}, {"1", 1},
                                                  {"0", 0}, {"8", 8}, {"9", 9}, {"-1", -1}};
    for (const auto &[mode, nativeMode] : cases) {
        native().clearCalls();
        handle(Json{{"msgType", "changePrivacyScreen"},
                    {"data", {{"mode", Json::parse(mode)}, {"txt", "busy"}, {"img", "a.png"}}}});
        ASSERT_EQ(native().callsOf("changePrivacyScreen").size(), 1) << mode;
        EXPECT_EQ(native().calls()[0].arguments, (QVariantMap{{"mode", nativeMode}, {"txt", "busy"}, {"img", "a.png"}}))
            << mode;
    }
    EXPECT_TRUE(consoleHas("更改隐私屏"));
}

TEST_F(DesktopCommandsTest, PrivacyRequestWithWrongFieldsDoesNothing)
{
    for (const char *data : {R"({"mode":"1","txt":"","img":""})", R"({"mode":1.0,"txt":"","img":""})",
                             R"({"mode":1,"img":""})", R"({"mode":1,"txt":"","img":null})", "null"}) {
        handle(Json{{"msgType", "changePrivacyScreen"}, {"data", Json::parse(data)}});
        EXPECT_TRUE(native().calls().isEmpty()) << data;
    }
    EXPECT_FALSE(failed());
}

TEST_F(DesktopCommandsTest, PrivacyCallThatTimesOutIsAFailure)
{
    native().hang("changePrivacyScreen");
    context().handleMsg(R"({"msgType":"changePrivacyScreen","data":{"mode":1,"txt":"","img":""}})",
                        CommandSource::DataChannel);
    advance(5s);
    EXPECT_TRUE(failed());
}

TEST_F(DesktopCommandsTest, VirtualDisplayCountsRemoveCreateAndReport)
{
    struct Case {
        int val;
        QList<int> removed;
        int created;
        qsizetype keptIds;  // counts outside 0 to 7 leave the earlier ids alone
    };
    QList<int> allSlots;
    for (int index = 0; index < 20; ++index)
        allSlots.append(index);
    const Case cases[] = {{0, allSlots, 0, 0}, {3, allSlots, 3, 3}, {8, {}, 0, 3}, {-1, {}, 0, 3}};
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.val);
        native().clearCalls();
        peer->sent.clear();
        handle(Json{{"msgType", "changeParsecVddDisplay"}, {"data", {{"val", entry.val}}}});
        EXPECT_EQ(displayIdsOf("removeDisplay"), entry.removed);
        EXPECT_EQ(native().callsOf("createDisplay").size(), entry.created);
        EXPECT_EQ(context().display.virtualDisplayIds().size(), entry.keptIds);
        const QStringList methods = native().methodsCalled();
        ASSERT_GE(methods.size(), 2);
        EXPECT_EQ(methods.mid(methods.size() - 2), (QStringList{"updateMonitors", "getAllScreenResolutions"}));
        ASSERT_EQ(peer->sent.size(), 1);
        EXPECT_EQ(peer->sent[0].first, "updateScreenInfo");
        EXPECT_EQ(peer->sent[0].second["res"].size(), 1u);
    }
    EXPECT_TRUE(consoleHas("修改虚拟屏"));
}

TEST_F(DesktopCommandsTest, VirtualDisplaysKeepOnlyCreatedIds)
{
    native().answerInTurn("createDisplay", {QVariant(4), QVariant(-1), FakePlatform::Failure{"driver"}, QVariant(6)});
    handle(Json{{"msgType", "changeParsecVddDisplay"}, {"data", {{"val", 4}}}});
    EXPECT_EQ(context().display.virtualDisplayIds(), (QList<int>{4, 6}));
}

TEST_F(DesktopCommandsTest, VirtualDisplaysNeedTheDriver)
{
    native().answer("initParsecVdd", QVariant(false));
    ConnectState other{Controller::instance(), [](int) {}};
    test::run(other.init());
    native().clearCalls();
    QSignalSpy toasts(&other.view(), &SessionView::toastRequested);
    test::run(other.commands().handleMsg(R"({"msgType":"changeParsecVddDisplay","data":{"val":2}})",
                                         CommandSource::DataChannel));
    EXPECT_TRUE(native().calls().isEmpty());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), "未初始化虚拟屏");
    EXPECT_TRUE(memoryLog().contains(R"(\"str\":\"未初始化虚拟屏\",\"duration\":3000)"));
}

TEST_F(DesktopCommandsTest, VirtualDisplayTimeOutIsLoggedAsItsOwnError)
{
    native().hang("removeDisplay");
    context().handleMsg(R"({"msgType":"changeParsecVddDisplay","data":{"val":1}})", CommandSource::DataChannel);
    advance(5s);
    EXPECT_TRUE(memoryLog().contains("修改虚拟屏错误"));
    EXPECT_FALSE(failed());
    EXPECT_TRUE(peer->sent.isEmpty());
}

TEST_F(DesktopCommandsTest, ScreenInfoAndDelayTestAnswerTheNewestSession)
{
    handle(Json{{"msgType", "screenInfo"}, {"data", Json::object()}});
    handle(Json{{"msgType", "delayTest"}, {"data", {{"id", Json::array({1, "x"})}}}});
    ASSERT_EQ(peer->sent.size(), 2);
    EXPECT_EQ(peer->sent[0].first, "screenInfoResult");
    EXPECT_EQ(peer->sent[0].second["res"][0]["id"], "windows-pc");
    EXPECT_EQ(peer->sent[1].first, "delayTestResult");
    EXPECT_EQ(peer->sent[1].second["id"], Json::array({1, "x"}));
    EXPECT_EQ(peer->sent[1].second["timestamp"], clock().nowMs());

    context().sender = "gone";
    handle(Json{{"msgType", "screenInfo"}});
    handle(Json{{"msgType", "delayTest"}, {"data", {{"id", 1}}}});
    EXPECT_EQ(peer->sent.size(), 2);
    EXPECT_FALSE(failed());
}

TEST_F(DesktopCommandsTest, StreamParametersAreStoredAsReceived)
{
    QSignalSpy redraws(&context().view, &SessionView::refreshRequested);
    handle(Json{{"msgType", "changeMaxFramerate"}, {"data", {{"val", 30}}}});
    handle(Json{{"msgType", "changeMaxBitrate"}, {"data", {{"val", 2.0}}}});
    handle(Json{{"msgType", "changeResolutionRatio"}, {"data", Json::object()}});
    handle(Json{{"msgType", "changeMinBitrate"}, {"data", {{"val", "0.5"}}}});
    handle(Json{{"msgType", "changeDegradationPreference"}, {"data", {{"val", "maintain-framerate"}}}});
    EXPECT_EQ(
        dumpCompact(context().rtcParams),
        R"({"maxFramerate":30,"maxBitrate":2.0,"resolutionRatio":null,"minBitrate":"0.5","degradationPreference":"maintain-framerate"})");
    EXPECT_EQ(redraws.size(), 5);
    for (const char *label : {"更改帧率", "更改最大码率", "更改分辨率", "更改最小码率", "更改降级模式"})
        EXPECT_TRUE(consoleHas(QString::fromUtf8(label))) << label;
    EXPECT_FALSE(failed());

    // A preference that is not a text is stored, then refused.
    handle(Json{{"msgType", "changeDegradationPreference"}, {"data", {{"val", 3}}}});
    EXPECT_EQ(context().rtcParams["degradationPreference"], 3);
    EXPECT_TRUE(failed());
}

TEST_F(DesktopCommandsTest, BatchCopiesFiveParametersAndLogsTheirTextForm)
{
    handle(Json{{"msgType", "changeRtcParamsBatch"},
                {"data", {{"maxFramerate", 60}, {"maxBitrate", 1.5}, {"extra", true}}}});
    EXPECT_EQ(
        dumpCompact(context().rtcParams),
        R"({"maxBitrate":1.5,"minBitrate":null,"resolutionRatio":null,"maxFramerate":60,"degradationPreference":null})");
    EXPECT_TRUE(memoryLog().contains("changeRtcParamsBatch"));
    EXPECT_TRUE(memoryLog().contains("{maxFramerate: 60, maxBitrate: 1.5, extra: true}"));
    EXPECT_FALSE(failed());
}

TEST_F(DesktopCommandsTest, ContentHintsAreNotSupported)
{
    handle(Json{{"msgType", "changeVideoContentHint"}, {"data", {{"val", "motion"}}}});
    handle(Json{{"msgType", "changeAudioContentHint"}, {"data", Json::object()}});
    EXPECT_TRUE(consoleHas("更改视频内容"));
    EXPECT_TRUE(consoleHas("更改音频内容"));
    EXPECT_TRUE(consoleHas("不支持"));
    EXPECT_FALSE(failed());
    handle(Json{{"msgType", "changeVideoContentHint"}, {"data", {{"val", 1}}}});
    EXPECT_TRUE(failed());
}

TEST_F(DesktopCommandsTest, ScreenWallRunsWhileStartsKeepComing)
{
    QList<Json> configs;
    int fetches = 0;
    state.commands().screenWall().setHandlers(
        {[&configs](const Json &config) { configs.append(config); }, [&fetches] { ++fetches; }});
    ScreenWallControl &wall = state.commands().screenWall();

    handle(Json{{"msgType", "startHandleScreenWallConfig"}});
    advance(3s);
    handle(Json{{"msgType", "startHandleScreenWallConfig"}});
    EXPECT_EQ(fetches, 1) << "fetched once within 4 s";
    advance(9s);
    EXPECT_TRUE(wall.screenWallActive()) << "the second start renewed the watch";
    advance(1s);
    EXPECT_FALSE(wall.screenWallActive());
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0], (Json{{"setimg", "none"}}));

    handle(Json{{"msgType", "startHandleScreenWallConfig"}});
    EXPECT_EQ(fetches, 2);
    handle(Json{{"msgType", "updateScreenWallConfig"}, {"data", {{"delay", 2000}}}});
    handle(Json{{"msgType", "stopHandleScreenWallConfig"}});
    EXPECT_FALSE(wall.screenWallActive());
    EXPECT_EQ(configs.size(), 3);
    EXPECT_EQ(configs[1], (Json{{"delay", 2000}}));
    advance(20s);
    EXPECT_EQ(configs.size(), 3) << "a stopped wall has no watch left";
}

}  // namespace
}  // namespace zarvo
