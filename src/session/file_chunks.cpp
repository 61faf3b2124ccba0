#include "file_chunks.h"

#include "core/json.h"
#include "core/log.h"

#include <stdexcept>

namespace zarvo {

namespace {

qint64 pendingBytes(const FileChunks &chunks)
{
    qint64 total = 0;
    for (const auto &[key, frames] : chunks) {
        for (const DecodedFrame &frame : frames)
            total += frame.buffer.size();
    }
    return total;
}

}  // namespace

void collectFileChunk(FileChunks &chunks, const QByteArray &frame)
{
    DecodedFrame decoded = decodeArrayBuffer(frame);
    zarvoPrint(decoded.decodedString);
    const Json header = parseJson(decoded.decodedString);
    const auto key = header.is_object() ? header.find("key") : header.end();
    if (key == header.end() || !key->is_number_integer())
        throw std::invalid_argument("the chunk header has no integer key");
    const qint64 transfer = key->get<qint64>();
    if (pendingBytes(chunks) + decoded.buffer.size() > kMaxPendingFileBytes) {
        chunks.erase(transfer);
        throw std::length_error("files in transit passed the memory bound; transfer dropped");
    }
    chunks[transfer].append(std::move(decoded));
}

}  // namespace zarvo
