// Feeds arbitrary server frames through the decoding the signalling client does: a frame either
// decodes or is refused with PacketError; anything else (a crash, another exception) is a fault.
#include "core/masking.h"
#include "signalling/packet_codec.h"

#include <cstddef>
#include <cstdint>

using namespace zarvo::socketio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString frame = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const EnginePacket packet = decodeEnginePacket(frame);
        if (packet.type == EnginePacketType::Open)
            decodeHandshake(packet.payload);
        if (packet.type == EnginePacketType::Message) {
            const SocketPacket socketPacket = decodeSocketPacket(packet.payload);
            if (socketPacket.type == SocketPacketType::Event) {
                eventName(socketPacket);
                zarvo::dumpCompact(eventArguments(socketPacket));
            }
        }
    } catch (const PacketError &) {
        // A refused frame is logged, masked, by the client.
        zarvo::maskCredentials(frame);
    }
    return 0;
}
