// Feeds arbitrary bytes to both readers of the session holder's messages: the service's (the holder runs
// as the desktop's user) and the holder's. Nothing may crash, hang or leak; a refusal is a ProtocolError.
#include "core/json.h"
#include "platform/linux/wayland/holder_protocol.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const zarvo::Json message = zarvo::parseJsonOrDiscard(std::string(reinterpret_cast<const char *>(data), size));
    if (message.is_discarded())
        return 0;
    try {
        zarvo::wayland::decodeEvent(message);
    } catch (const zarvo::wayland::ProtocolError &) {
    }
    try {
        zarvo::wayland::decodeRequest(message);
    } catch (const zarvo::wayland::ProtocolError &) {
    }
    return 0;
}
