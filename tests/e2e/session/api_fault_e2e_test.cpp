// The API goes down while signalling stays: the agent reaches the API through a relay the test cuts.
#include "agent_session_fixture.h"
#include "tcp_relay.h"
#include "wait.h"

#include <QElapsedTimer>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::AgentSessionTest;

const QString kTurnFetchFailed = QStringLiteral("==== Error /desk_config/rtc_config ====");
const QString kTurnFetched = QStringLiteral("==== Response /desk_config/rtc_config ====");

class ApiFaultTest : public AgentSessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(expectMachineReady());
        ASSERT_NO_FATAL_FAILURE(logIn(*stage.userDesktop, QStringLiteral("c1")));
        relay = std::make_unique<test::TcpRelay>(stage.devserver.apiPort());
        ASSERT_TRUE(relay->listening());
        device = std::make_unique<test::AgentDevice>(bus, stage, Json{{"apiBaseUrl", toStd(relay->httpUrl())}});
        ASSERT_TRUE(device->waitUntilOnline()) << device->output().toStdString();
    }

    // The device as the local service sees it: its socket and the socket its last keep-alive named.
    Json deviceRecord()
    {
        const Json devices = stage.devserver.adminView().at("devices");
        for (const Json &record : devices) {
            if (record.value("uuid", std::string()) == MediaStage::kDeviceCode)
                return record;
        }
        return Json::object();
    }

    // The device's answer to the service's check of its TURN settings (0: the ones the service hands out).
    Json turnVerificationCode()
    {
        const auto before = stage.devserver.adminView().at("serverMessages").value("total", 0);
        EXPECT_EQ(stage.devserver.adminPost(QStringLiteral("verify-turn"), {{"deskUserUuid", MediaStage::kDeviceCode}})
                      .value("code", 0),
                  200);
        Json code;
        test::waitUntil([&] {
            const Json messages = stage.devserver.adminView().at("serverMessages");
            if (messages.value("total", 0) <= before)
                return false;
            code = messages.at("recent").at(0).at("data").value("code", Json());
            return true;
        });
        return code;
    }

    std::unique_ptr<test::TcpRelay> relay;
};

TEST_F(ApiFaultTest, TheTurnFetchIsRetriedWhileTheApiIsDownAndNothingIsLostWhenItIsBack)
{
    // The API goes down, and the local service restarts behind it with a TURN server on a new port:
    // the agent rejoins signalling at once but cannot fetch the new TURN settings yet.
    relay->cut();
    QElapsedTimer down;
    down.start();
    const int joins = device->countInOutput(QStringLiteral("===joinResult==="));
    const int failures = device->countInOutput(kTurnFetchFailed);
    const quint16 port = stage.devserver.apiPort();
    stage.devserver.kill();
    stage.devserver.start(port, {QStringLiteral("--turn")});
    ASSERT_TRUE(test::waitUntil([&] { return device->countInOutput(QStringLiteral("===joinResult===")) > joins; }, 10s))
        << device->output().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return device->countInOutput(kTurnFetchFailed) >= failures + 2; }))
        << device->output().right(4000).toStdString();

    const int fetched = device->countInOutput(kTurnFetched);
    ASSERT_TRUE(relay->restore());
    RecordProperty("apiDownMs", int(down.elapsed()));
    QElapsedTimer back;
    back.start();
    ASSERT_TRUE(test::waitUntil([&] { return device->countInOutput(kTurnFetched) > fetched; }, 2s))
        << device->output().right(4000).toStdString();
    RecordProperty("turnFetchedAfterApiBackMs", int(back.elapsed()));

    // Nothing lost: the agent holds the restarted service's TURN settings, and its keep-alives (every
    // 6 s) name its new connection.
    EXPECT_EQ(turnVerificationCode(), Json(0));
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const Json record = deviceRecord();
            const Json keepAlive = record.value("lastKeepAlive", Json());
            return keepAlive.is_object() && keepAlive.value("socketId", Json()) == record.value("socketId", Json());
        },
        8s))
        << deviceRecord().dump();
}

}  // namespace
}  // namespace zarvo
