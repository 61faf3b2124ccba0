// Feeds arbitrary binary frames to a file transfer, then the `fileTransfer` message that ends it: the
// chunk splitter and its bounds, the ordering by index, the file name and the write (the fake native
// side keeps nothing). Input layout: a byte N, then N % 8 frames, each a 2-byte big-endian length and
// that many bytes, then the message's JSON `data`. Nothing may crash, hang or leak.
#include "core/async.h"
#include "core/json.h"
#include "fuzz_world.h"
#include "session/file_chunks.h"
#include "session/file_transfer.h"

#include <chrono>
#include <cstdint>

namespace {

// Never destroyed, like the world they live in.
zarvo::FileChunks *chunks = nullptr;
zarvo::FileTransfer *transfer = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    zarvo::fuzz::fuzzWorld(argc, argv, "file-chunk-fuzz");
    chunks = new zarvo::FileChunks();
    transfer = new zarvo::FileTransfer(*chunks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype pos = 1;
    for (int frame = 0; frame < (size > 0 ? data[0] % 8 : 0) && pos + 2 <= bytes.size(); ++frame) {
        const qsizetype length = qsizetype((data[pos] << 8) | data[pos + 1]);
        try {
            zarvo::collectFileChunk(*chunks, bytes.mid(pos + 2, length));
        } catch (const std::exception &) {
        }
        pos += 2 + length;
    }
    try {
        zarvo::detach(transfer->handle(zarvo::parseJson(QString::fromUtf8(bytes.mid(pos)))));
    } catch (const std::exception &) {
    }

    // Lets the write finish and the sweep drop what no message claimed.
    zarvo::fuzz::fuzzWorld().settle(zarvo::FileTransfer::kStaleAfter + 2 * zarvo::FileTransfer::kSweepPeriod);
    chunks->clear();
    return 0;
}
