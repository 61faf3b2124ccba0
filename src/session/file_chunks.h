#pragma once

#include "core/byte_buffers.h"

#include <QByteArray>
#include <QList>

#include <map>

namespace zarvo {

using FileChunks = std::map<qint64, QList<DecodedFrame>>;

// Files in transit may hold at most this many payload bytes together; a frame past it drops the
// transfer it belongs to, so that a controller cannot fill this machine's memory.
inline constexpr qint64 kMaxPendingFileBytes = qint64(512) * 1024 * 1024;

// Files one binary data-channel frame under the integer `key` of its JSON header. Throws on a frame
// that is not laid out as a header and payload, a header that is not JSON or a key that is not an
// integer, and when the transfer would pass the byte bound (its chunks are then dropped).
void collectFileChunk(FileChunks &chunks, const QByteArray &frame);

}  // namespace zarvo
