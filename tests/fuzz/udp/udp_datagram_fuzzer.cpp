// Feeds arbitrary datagrams to the UDP side channel as its socket hands them over: the sender check,
// the size bound, the one-byte-per-character text and the command dispatcher behind it. No socket is
// bound. Input layout: a byte whose low bits choose the sender (the server, the server as an
// IPv4-mapped address, the server's host on another port, another host) and whose bit 2 marks the
// datagram as larger than the channel reads; the rest is the datagram. Nothing may crash, hang or leak.
#include "core/controller.h"
#include "core/deployment_settings.h"
#include "fuzz_world.h"
#include "session/connect_state.h"
#include "session/udp_channel.h"

#include <QHostAddress>
#include <QNetworkDatagram>

#include <chrono>
#include <cstdint>

namespace {

// Never destroyed, like the world it lives in.
zarvo::ConnectState *state = nullptr;

const QString kServer = QStringLiteral("127.0.0.1");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    zarvo::fuzz::fuzzWorld(argc, argv, "udp-fuzz");
    zarvo::Controller::instance().isSystemRun.set(true);
    zarvo::Controller::instance().udpIp.set(kServer);
    state = new zarvo::ConnectState(zarvo::Controller::instance(), [](int) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const quint16 serverPort = zarvo::DeploymentSettings::instance().udpPort();
    const QByteArray payload = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1))
                                   .left(zarvo::UdpChannel::kMaxDatagramBytes);
    QNetworkDatagram datagram(payload);
    switch (data[0] & 3) {
    case 0: datagram.setSender(QHostAddress(kServer), serverPort); break;
    case 1: datagram.setSender(QHostAddress(QStringLiteral("::ffff:") + kServer), serverPort); break;
    case 2: datagram.setSender(QHostAddress(kServer), quint16(serverPort + 1)); break;
    default: datagram.setSender(QHostAddress(QStringLiteral("192.0.2.7")), serverPort); break;
    }
    const bool oversized = (data[0] & 4) != 0;
    state->udp().receiveDatagram(datagram, oversized ? zarvo::UdpChannel::kMaxDatagramBytes + 1 : payload.size());

    // Lets the time limits and delayed work of the command run out.
    zarvo::fuzz::fuzzWorld().settle(std::chrono::seconds(11));
    state->context().fileChunks.clear();
    return 0;
}
