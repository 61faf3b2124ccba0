// Feeds arbitrary bytes to both ends of the bridge: the server's upgrade check, handshake readers and
// message handler, and the client's frame handler. Nothing may crash, hang or leak.
#include "bridge/bridge_handshake.h"
#include "bridge/bridge_message.h"
#include "bridge/client_frame_handler.h"
#include "bridge/server_message_handler.h"
#include "bridge/upgrade_request.h"
#include "core/async.h"
#include "core/controller.h"
#include "fuzz_world.h"

#include <chrono>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    zarvo::fuzz::fuzzWorld(argc, argv, "bridge-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    zarvo::inspectUpgradeRequest(bytes);

    const QString frame = QString::fromUtf8(bytes);
    for (const auto &read : {+[](const QString &text) { zarvo::readChallenge(text); },
                             +[](const QString &text) { zarvo::readServerProof(text); },
                             +[](const QString &text) { zarvo::readClientProof(text); }}) {
        try {
            read(frame);
        } catch (const zarvo::BridgeFormatError &) {
        }
    }
    zarvo::detach(zarvo::handleBridgeServerFrame(frame, 1000));
    zarvo::handleBridgeClientFrame(frame, [] { return true; });

    // Lets the 300 ms exit delay, preference writes and native calls of this input finish.
    zarvo::fuzz::fuzzWorld().settle(std::chrono::seconds(1));
    return 0;
}
