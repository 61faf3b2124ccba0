// The system takes the service's UDP side-channel socket away while the agent is online.
#include "agent_session_fixture.h"
#include "udp_sockets.h"
#include "wait.h"

#include <QElapsedTimer>

#include <optional>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::AgentSessionTest;

const QString kBound = QStringLiteral("upd连接成功");

class UdpFaultTest : public AgentSessionTest {
protected:
    // The device's UDP port as the local service learned it from the device's last announcement.
    std::optional<quint16> announcedPort()
    {
        const Json addresses = stage.devserver.adminView().at("udp").at("addresses");
        if (!addresses.contains(MediaStage::kDeviceCode))
            return std::nullopt;
        return addresses.at(MediaStage::kDeviceCode).at("port").get<quint16>();
    }
};

TEST_F(UdpFaultTest, ADestroyedSocketIsReboundWithinASecondAndTheServerReachesTheNewOne)
{
    const QList<quint16> ports = test::udpPortsOf(device->service().processId());
    ASSERT_EQ(ports.size(), 1) << "the service's UDP sockets: " << ports.size();
    const int binds = device->countInOutput(kBound);

    ASSERT_TRUE(test::destroyUdpSockets(ports[0]));
    QElapsedTimer destroyed;
    destroyed.start();
    ASSERT_TRUE(test::waitUntil([&] { return device->countInOutput(kBound) > binds; }, 3s))
        << device->output().right(4000).toStdString();
    const qint64 reboundMs = destroyed.elapsed();
    RecordProperty("reboundMs", int(reboundMs));
    // The new bind comes one second after the loss is noticed.
    EXPECT_LE(reboundMs, 1500);

    // The new socket announced itself, and a command of the server reaches the dispatcher through it.
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<quint16> port = announcedPort();
        return port && *port != ports[0];
    })) << stage.devserver.adminView().at("udp").dump();
    const Json command{{"msgType", "updateScreenWallConfig"}, {"data", {{"maxkb", 4321}}}};
    ASSERT_EQ(
        stage.devserver
            .adminPost(QStringLiteral("udp-command"), {{"deskUserUuid", MediaStage::kDeviceCode}, {"message", command}})
            .value("code", 0),
        200);
    EXPECT_TRUE(test::waitUntil([&] { return device->output().contains("handleMsg --- " + dumpCompact(command)); }))
        << device->output().right(4000).toStdString();
}

}  // namespace
}  // namespace zarvo
