// The work of collecting one file chunk as the chunks pile up: 100,000 chunks of 1 KiB, in two
// transfers that arrive interleaved, timed in blocks of 10,000. The time per chunk of the last block
// against the first shows whether a chunk's work grows with what is already held (it should not).
// Then the flood a viewer could send: header-only frames until a transfer's frame cap refuses one.
// Reports only; exits non-zero only when a chunk that should be taken is refused.
#include "session/file_chunks.h"

#include <QByteArray>
#include <QtEndian>

#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChunks = 100'000;
constexpr int kBlock = 10'000;
constexpr int kTransfers = 2;
constexpr int kPayloadBytes = 1024;

QByteArray chunkFrame(qint64 key, qint64 index, const QByteArray &payload)
{
    const QByteArray header =
        QStringLiteral(R"({"key":%1,"index":%2,"name":"bench.bin"})").arg(key).arg(index).toUtf8();
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(header.size()), frame.data());
    return frame + header + payload;
}

double nanosecondsPerChunk(Clock::duration elapsed, int chunks)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / chunks;
}

bool timeCollection()
{
    zarvo::FileChunks chunks;
    const QByteArray payload(kPayloadBytes, 'x');
    std::vector<QByteArray> frames;
    frames.reserve(kChunks);
    for (int index = 0; index < kChunks; ++index)
        frames.push_back(chunkFrame(index % kTransfers + 1, index / kTransfers, payload));

    std::vector<double> blocks;
    for (int start = 0; start < kChunks; start += kBlock) {
        const auto began = Clock::now();
        for (int index = start; index < start + kBlock; ++index)
            zarvo::collectFileChunk(chunks, frames[size_t(index)]);
        blocks.push_back(nanosecondsPerChunk(Clock::now() - began, kBlock));
    }
    std::printf("file chunks: %d chunks of %d bytes in %d transfers, held %.1f MiB\n", kChunks, kPayloadBytes,
                kTransfers, double(chunks.heldBytes()) / (1024 * 1024));
    for (size_t block = 0; block < blocks.size(); ++block)
        std::printf("  chunks %6zu-%6zu: %8.0f ns per chunk\n", block * kBlock + 1, (block + 1) * kBlock,
                    blocks[block]);
    std::printf("  last block / first block: %.2f\n", blocks.back() / blocks.front());

    const auto began = Clock::now();
    qsizetype taken = 0;
    for (int key = 1; key <= kTransfers; ++key)
        taken += chunks.take(key).frames.size();
    std::printf("  handing over %lld chunks: %.1f ms, %lld bytes left held\n", static_cast<long long>(taken),
                std::chrono::duration<double, std::milli>(Clock::now() - began).count(),
                static_cast<long long>(chunks.heldBytes()));
    return taken == kChunks;
}

void timeHeaderFlood()
{
    zarvo::FileChunks chunks;
    const auto began = Clock::now();
    qint64 accepted = 0;
    try {
        for (;; ++accepted)
            zarvo::collectFileChunk(chunks, chunkFrame(7, accepted, QByteArray()));
    } catch (const std::exception &refusal) {
        std::printf("header-only flood: refused after %lld frames (%s) in %.1f ms, %lld bytes left held\n",
                    static_cast<long long>(accepted), refusal.what(),
                    std::chrono::duration<double, std::milli>(Clock::now() - began).count(),
                    static_cast<long long>(chunks.heldBytes()));
    }
}

}  // namespace

int main()
{
    try {
        if (!timeCollection()) {
            std::fprintf(stderr, "not every chunk was handed over\n");
            return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "a chunk was refused: %s\n", error.what());
        return 1;
    }
    timeHeaderFlood();
    return 0;
}
