#include "file_chunks.h"

#include "core/json.h"

#include <stdexcept>
#include <utility>

namespace zarvo {

FileChunks::Taken::Taken(QList<DecodedFrame> frames, qint64 bytes, std::shared_ptr<qint64> counter)
    : frames(std::move(frames)), m_bytes(bytes), m_counter(std::move(counter))
{
    *m_counter += m_bytes;
}

FileChunks::Taken::~Taken()
{
    release();
}

FileChunks::Taken::Taken(Taken &&other) noexcept
    : frames(std::move(other.frames)), m_bytes(std::exchange(other.m_bytes, 0)), m_counter(std::move(other.m_counter))
{
}

FileChunks::Taken &FileChunks::Taken::operator=(Taken &&other) noexcept
{
    if (this != &other) {
        release();
        frames = std::move(other.frames);
        m_bytes = std::exchange(other.m_bytes, 0);
        m_counter = std::move(other.m_counter);
    }
    return *this;
}

void FileChunks::Taken::release()
{
    if (m_counter)
        *m_counter -= std::exchange(m_bytes, 0);
}

qint64 FileChunks::costOf(const DecodedFrame &frame)
{
    return frame.buffer.size() + frame.decodedString.size() * qint64(sizeof(QChar)) + kFrameOverheadBytes;
}

void FileChunks::add(qint64 key, DecodedFrame frame)
{
    const qint64 cost = costOf(frame);
    const auto found = m_transfers.find(key);
    const qsizetype frameCount = found == m_transfers.end() ? 0 : found->second.frames.size();
    if (heldBytes() + cost > kMaxHeldBytes) {
        drop(key);
        throw std::length_error("files in transit passed the memory bound; transfer dropped");
    }
    if (frameCount >= kMaxFramesPerTransfer) {
        drop(key);
        throw std::length_error("a transfer passed the most frames one may have; transfer dropped");
    }
    Transfer &transfer = m_transfers[key];
    transfer.frames.append(std::move(frame));
    transfer.bytes += cost;
    m_heldBytes += cost;
}

FileChunks::Taken FileChunks::take(qint64 key)
{
    const auto found = m_transfers.find(key);
    if (found == m_transfers.end())
        return {};
    Taken taken(std::move(found->second.frames), found->second.bytes, m_takenBytes);
    m_heldBytes -= found->second.bytes;
    m_transfers.erase(found);
    return taken;
}

void FileChunks::drop(qint64 key)
{
    take(key);
}

void FileChunks::clear()
{
    m_transfers.clear();
    m_heldBytes = 0;
}

const QList<DecodedFrame> &FileChunks::frames(qint64 key) const
{
    static const QList<DecodedFrame> none;
    const auto found = m_transfers.find(key);
    return found == m_transfers.end() ? none : found->second.frames;
}

std::vector<qint64> FileChunks::keys() const
{
    std::vector<qint64> keys;
    keys.reserve(m_transfers.size());
    for (const auto &[key, transfer] : m_transfers)
        keys.push_back(key);
    return keys;
}

void collectFileChunk(FileChunks &chunks, const QByteArray &frame)
{
    DecodedFrame decoded = decodeArrayBuffer(frame);
    const Json header = parseJson(decoded.decodedString);
    const auto key = header.is_object() ? header.find("key") : header.end();
    if (key == header.end() || !key->is_number_integer())
        throw std::invalid_argument("the chunk header has no integer key");
    chunks.add(key->get<qint64>(), std::move(decoded));
}

}  // namespace zarvo
