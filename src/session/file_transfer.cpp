#include "file_transfer.h"

#include "command_fields.h"
#include "core/byte_buffers.h"
#include "core/log.h"
#include "platform/zarvo_simulator_platform.h"

#include <algorithm>
#include <stdexcept>

namespace zarvo {

namespace {

struct IndexedChunk {
    qint64 index = 0;
    QByteArray payload;
};

// The chunks in ascending `index` order; a single chunk needs no index.
QList<QByteArray> payloadsInOrder(QList<DecodedFrame> frames)
{
    if (frames.size() == 1)
        return {frames.front().buffer};
    std::vector<IndexedChunk> chunks;
    chunks.reserve(size_t(frames.size()));
    for (DecodedFrame &frame : frames) {
        const Json header = parseJson(frame.decodedString);
        const Json &index = field::of(header, "index");
        if (!index.is_number_integer())
            throw std::invalid_argument("a chunk header has no integer index");
        chunks.push_back({index.get<qint64>(), std::move(frame.buffer)});
    }
    std::stable_sort(chunks.begin(), chunks.end(),
                     [](const IndexedChunk &a, const IndexedChunk &b) { return a.index < b.index; });
    QList<QByteArray> payloads;
    payloads.reserve(qsizetype(chunks.size()));
    for (IndexedChunk &chunk : chunks)
        payloads.append(std::move(chunk.payload));
    return payloads;
}

}  // namespace

QString fileNameOf(const QString &name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString last = name.mid(cut + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        throw std::invalid_argument("the file name has no usable last component");
    return last;
}

FileTransfer::FileTransfer(FileChunks &chunks) : m_chunks(chunks)
{
    m_sweepTimer = Clock::instance().callEvery(kSweepPeriod, [this] { dropStaleTransfers(); });
}

QCoro::Task<> FileTransfer::handle(Json data)
{
    const qint64 key = field::integer64(data, "key");
    const QString name = field::text(data, "name");
    if (!m_chunks.contains(key))
        co_return;
    // Taken out before the write, so that chunks of a new transfer under the same key start afresh; they
    // count against the bound until the write is over.
    FileChunks::Taken taken = m_chunks.take(key);
    m_progress.erase(key);

    const QString fileName = fileNameOf(name);
    const QByteArray file = mergeArrayBuffers(payloadsInOrder(std::move(taken.frames)));
    const int written = co_await ZarvoSimulatorPlatform::instance().writeFile(fileName, file);
    zarvoPrint(QStringLiteral("writeFile res"), QString::number(written));
}

void FileTransfer::dropStaleTransfers()
{
    const qint64 now = Clock::instance().nowMs();
    const qint64 staleMs = std::chrono::milliseconds(kStaleAfter).count();
    std::erase_if(m_progress, [this](const auto &entry) { return !m_chunks.contains(entry.first); });
    for (const qint64 key : m_chunks.keys()) {
        Progress &progress = m_progress[key];
        const qsizetype frameCount = m_chunks.frames(key).size();
        if (progress.chunkCount != frameCount || progress.changedAtMs == 0) {
            progress = {frameCount, now};
        } else if (now - progress.changedAtMs >= staleMs) {
            zarvoPrint(QStringLiteral("file transfer dropped: no chunk for 10 minutes"), QString::number(key));
            m_progress.erase(key);
            m_chunks.drop(key);
        }
    }
}

}  // namespace zarvo
