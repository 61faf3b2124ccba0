// The service process brought online by the UI's "handleInitWs", against the real local service.
#include "core/controller.h"
#include "session_fixture.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QSignalSpy>

namespace zarvo::test {
namespace {

using namespace std::chrono_literals;

class ServicePresenceTest : public SessionFixture {
protected:
    void SetUp() override
    {
        startDevserver();
        devserver.createAccount(kDevice, kPassword);
        storeAccount(kDevice, kPassword);
        ConnectState &connectState = makeConnectState(true);
        run(connectState.init());
        Controller &store = Controller::instance();
        store.deskUserUuid.set(kDevice);
        store.deskUserPassword.set(kPassword);
        store.initWsTrigger.set("trigger1");
        ASSERT_TRUE(waitUntil([&] { return store.socketStatus.get() == "connected"; }, 10s))
            << memoryLog().toStdString();
    }

    Json onlineDevice()
    {
        const Json view = devserver.adminView();
        for (const Json &device : view.at("devices")) {
            if (device.value("uuid", std::string()) == kDevice.toStdString() && device.value("online", false))
                return device;
        }
        return Json();
    }

    // The reply the device sent to a verification request, as the server kept it.
    Json verificationReply(const Json &request)
    {
        const auto before = devserver.adminView().at("serverMessages").value("total", 0);
        Json body = request;
        body["deskUserUuid"] = kDevice.toStdString();
        EXPECT_EQ(devserver.adminPost("verify-turn", body).value("code", 0), 200);
        Json reply;
        waitUntil(
            [&] {
                const Json messages = devserver.adminView().at("serverMessages");
                if (messages.value("total", 0) <= before)
                    return false;
                reply = messages.at("recent").at(0).at("data");
                return true;
            },
            10s);
        return reply;
    }
};

TEST_F(ServicePresenceTest, JoinsItsRoomKeepsAliveAndTakesTheTurnSettings)
{
    Controller &store = Controller::instance();
    ASSERT_TRUE(waitUntil([&] { return !onlineDevice().is_null(); }, 10s));
    EXPECT_EQ(toQString(onlineDevice().at("socketId")), store.socketId.get());
    // The UI process checked the account before it handed it over: the service does not log in again.
    EXPECT_EQ(state->context().roomId, kDevice);
    EXPECT_EQ(devserver.log().count("POST /desk_user/login "), 0) << devserver.log().toStdString();

    // The handed-out TURN settings arrive decrypted.
    const Json turn = devserver.process().ready().at("turn");
    ASSERT_TRUE(waitUntil([&] { return !store.turnServer.value("urls").toString().isEmpty(); }, 10s));
    EXPECT_EQ(store.turnServer.value("urls").toString(), toQString(turn.at("urls")));
    EXPECT_FALSE(store.turnServer.value("credential").toString().isEmpty());
    for (const QString &line : console())
        EXPECT_FALSE(line.contains(store.turnServer.value("credential").toString())) << line.toStdString();

    // A keep-alive at once on connecting, then one every 6 seconds: the answers are timed as they come,
    // until two have come after a pause.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> answeredAt;
    const auto periodic = [&] {
        QList<qint64> gaps;
        for (qsizetype i = 1; i < answeredAt.size(); ++i) {
            if (answeredAt[i] - answeredAt[i - 1] > 3000)
                gaps.append(answeredAt[i] - answeredAt[i - 1]);
        }
        return gaps;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            while (answeredAt.size() < consoleCount("==== Response /ws/keep_alive ===="))
                answeredAt.append(clock.elapsed());
            return periodic().size() >= 2;
        },
        20s));
    for (const qint64 gap : periodic())
        EXPECT_NEAR(double(gap), 6000.0, 600.0);
    EXPECT_LE(answeredAt.size(), 3) << "more than the keep-alive at once and the two periodic ones";
    EXPECT_EQ(toQString(devserver.adminView().at("keepAlives").at(kDevice.toStdString()).at("socketId")),
              store.socketId.get());
}

TEST_F(ServicePresenceTest, AnswersTheTurnVerificationInEachCase)
{
    Controller &store = Controller::instance();
    ASSERT_TRUE(waitUntil([&] { return !store.turnServer.value("urls").toString().isEmpty(); }, 10s));

    const Json matching = verificationReply(Json::object());
    EXPECT_EQ(matching.value("code", -1), 0) << matching.dump();
    EXPECT_EQ(matching.value("msg", std::string()), "验证成功");
    EXPECT_EQ(matching.at("data").at("clientInfo").at("env"), "windows");
    EXPECT_TRUE(matching.at("data").at("screenInfo").is_array());

    const Json other = Json{{"urls", "turn:other.example:3478"}, {"username", "u"}, {"credential", "c"}};
    const Json mismatch = verificationReply(Json{{"turnserver", other}});
    EXPECT_EQ(mismatch.value("code", -1), 1);
    EXPECT_EQ(mismatch.at("data").at("urls"), store.turnServer.value("urls").toString().toStdString());
    EXPECT_EQ(mismatch.value("msg", std::string()), "验证失败");

    EXPECT_EQ(verificationReply(Json{{"turnserver", other}, {"forceUseMasterTurnserver", true}}).value("code", -1), 0);
    EXPECT_EQ(verificationReply(Json{{"withoutEncryptedData", true}}).value("code", -1), 1);

    // With the user's own TURN server switched on, its values are the ones compared.
    store.customTurnServer.set(
        {{"open", true}, {"urls", "turn:other.example:3478"}, {"username", "u"}, {"credential", "c"}});
    EXPECT_EQ(verificationReply(Json{{"turnserver", other}}).value("code", -1), 0);
    EXPECT_EQ(verificationReply(Json::object()).value("code", -1), 1);
}

TEST_F(ServicePresenceTest, LeaveNoticesBecomeToastsForTheUi)
{
    QSignalSpy toasts(&state->view(), &SessionView::toastRequested);
    const auto leave = [&](Json payload) {
        devserver.adminPost(
            "signal",
            Json{{"deskUserUuid", kDevice.toStdString()}, {"event", "leaveRemoteResult"}, {"payload", payload}});
    };
    leave(Json{{"sender", "nobody"}, {"remoteDeskUserUuid", "CTRL0001"}, {"breakMsg", ""}});
    leave(Json{{"sender", "nobody"}, {"remoteDeskUserUuid", "CTRL0001"}, {"breakMsg", "控制方已断开"}});
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; }, 10s));
    EXPECT_EQ(toasts[0][0].toString(), "CTRL0001断开控制");
    EXPECT_EQ(toasts[1][0].toString(), "控制方已断开");
    EXPECT_TRUE(memoryLog().contains(
        R"(sendMessageToAllClients {"type":"showCustomToast","data":"{\"str\":\"CTRL0001断开控制\",\"duration\":3000)"));
}

TEST_F(ServicePresenceTest, ALoginEndsTheSessionsAndOpensExactlyOneNewConnection)
{
    Controller &store = Controller::instance();
    const QString before = store.socketId.get();
    store.loginTrigger.set("login1");
    ASSERT_TRUE(
        waitUntil([&] { return store.socketStatus.get() == "connected" && store.socketId.get() != before; }, 10s));
    pumpEvents(1500ms);
    EXPECT_EQ(devserver.adminView().at("connectedSockets").size(), 1u);
    EXPECT_EQ(toQString(onlineDevice().at("socketId")), store.socketId.get());
}

}  // namespace
}  // namespace zarvo::test
