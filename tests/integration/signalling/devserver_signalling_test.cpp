#include "devserver_process.h"
#include "signalling/signal_msg_type.h"
#include "signalling_fixture.h"

#include <QElapsedTimer>

namespace zarvo::test {
namespace {

using namespace std::chrono_literals;

constexpr const char *kPassword = "pass1234";

class DevserverSignallingTest : public SignallingFixture {
protected:
    void SetUp() override
    {
        server.start();
        server.createAccount(QString::fromLatin1(kDevice), QString::fromLatin1(kPassword));
    }

    // The admin view's record of this device.
    Json deviceRecord()
    {
        const Json view = server.adminView();
        for (const Json &device : view.at("devices")) {
            if (device.at("uuid") == kDevice)
                return device;
        }
        return Json();
    }

    size_t connectedSockets() { return server.adminView().at("connectedSockets").size(); }

    DevserverProcess server;
};

TEST_F(DevserverSignallingTest, JoinsItsRoomAndExchangesEnvelopedEvents)
{
    start(server.signallingUrl());
    const Json joinResult = waitForEvent(SignalMsgType::joinResult);
    ASSERT_FALSE(joinResult.is_null()) << server.log().toStdString();
    EXPECT_EQ(joinResult[0]["code"], 0);
    EXPECT_EQ(joinResult[0]["data"], Json({{"deskUserUuid", kDevice}, {"roomId", kDevice}}));
    EXPECT_EQ(statuses, QStringList({QStringLiteral("connecting"), QStringLiteral("connected")}));

    // The id the server knows this device by, and what the device told it about itself.
    const Json device = deviceRecord();
    EXPECT_EQ(device["socketId"], toStd(store().socketId.get()));
    EXPECT_EQ(device["online"], true);
    EXPECT_EQ(device["client"]["env"], "windows");
    EXPECT_EQ(device["client"]["app"], "zarvo_desk");
    EXPECT_EQ(device["client"]["appver"], "1.4.2");
    EXPECT_EQ(connectedSockets(), 1u);

    // An event from the server with JSON arguments.
    const Json payload{{"sender", "devserver"},
                       {"data", {{"type", "hello"}, {"list", {1, 2.5, nullptr}}, {"名", "值"}}}};
    ASSERT_EQ(server.adminPost(QStringLiteral("signal"),
                               {{"deskUserUuid", kDevice}, {"event", "message"}, {"payload", payload}})["code"],
              200);
    EXPECT_EQ(waitForEvent(SignalMsgType::message), Json::array({payload}));

    // An enveloped message the server checks (envelope, socket id, password) and acts on.
    ws->send(SignalMsgType::screenwallSetimg, QStringLiteral("req00001"),
             {{"uuid", kDevice}, {"password", kPassword}, {"base64", ""}, {"url", ""}});
    EXPECT_TRUE(waitUntil([&] { return server.adminView().at("pictures").at("total") == 1; }));
    const Json view = server.adminView();
    EXPECT_EQ(view["pictures"]["recent"][0]["via"], "ws");
    EXPECT_EQ(view["malformedEnvelopes"]["total"], 0);
    EXPECT_EQ(view["refusedEvents"]["total"], 0);

    // While this socket exists a second client opens nothing.
    const WsClass second({}, {});
    EXPECT_TRUE(consoleHas(QStringLiteral("===已存在socket！退出===")));
    pumpEvents(300ms);
    EXPECT_EQ(connectedSockets(), 1u);
}

TEST_F(DevserverSignallingTest, ComesBackWithinTwoSecondsOfTheServer)
{
    start(server.signallingUrl());
    ASSERT_FALSE(waitForEvent(SignalMsgType::joinResult).is_null());
    const quint16 port = server.apiPort();
    statuses.clear();

    server.stop();
    ASSERT_TRUE(waitForStatus(QStringLiteral("reconnecting"), 5s));
    EXPECT_EQ(statuses.mid(0, 2), QStringList({QString(), QStringLiteral("reconnecting")}));
    EXPECT_EQ(store().socketId.get(), QString());
    pumpEvents(1500ms);  // attempts fail while it is down

    server.start(port);
    QElapsedTimer back;
    back.start();
    ASSERT_TRUE(waitForStatus(QStringLiteral("connected"), 2s)) << statuses.join(QLatin1Char(',')).toStdString();
    RecordProperty("reconnect_ms", int(back.elapsed()));
    ASSERT_FALSE(waitForEvent(SignalMsgType::joinResult, 2).is_null());

    pumpEvents(1500ms);  // no second connection follows
    EXPECT_EQ(connectedSockets(), 1u);
    EXPECT_EQ(deviceRecord()["socketId"], toStd(store().socketId.get()));
    EXPECT_EQ(store().socketStatus.get(), QStringLiteral("connected"));
}

}  // namespace
}  // namespace zarvo::test
