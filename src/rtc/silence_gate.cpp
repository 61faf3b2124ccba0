#include "silence_gate.h"

#include <algorithm>

namespace zarvo::rtc {

bool SilenceGate::passes(GstBuffer *buffer, bool sending)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return true;
    const bool result = passes(map.data, map.size, sending);
    gst_buffer_unmap(buffer, &map);
    return result;
}

bool SilenceGate::passes(const guint8 *bytes, std::size_t size, bool sending)
{
    const bool silent = std::all_of(bytes, bytes + size, [](guint8 byte) { return byte == 0; });
    m_silentInARow = silent ? std::min(m_silentInARow + 1, kHangover + 1) : 0;
    return !sending || m_silentInARow <= kHangover;
}

}  // namespace zarvo::rtc
