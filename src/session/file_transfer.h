#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "file_chunks.h"

#include <QCoroTask>

#include <chrono>
#include <map>

namespace zarvo {

// Writes a file whose chunks arrived as binary frames once its `fileTransfer` message names it, and
// drops the chunks of transfers that stopped arriving, so that they do not stay in memory forever.
class FileTransfer {
public:
    // A transfer that gained no chunk for this long is dropped.
    static constexpr std::chrono::minutes kStaleAfter{10};
    static constexpr std::chrono::minutes kSweepPeriod{1};

    explicit FileTransfer(FileChunks &chunks);

    // `data` holds the integer `key` of the chunks and the file's `name`. Nothing happens for a key
    // without chunks. Throws on wrong fields, a name that reduces to nothing, "." or "..", chunks
    // without an integer `index`, and a failed write; the chunks of the key are gone in every case
    // where they were found.
    QCoro::Task<> handle(Json data);

    // Drops the chunks of every transfer whose chunk count has not changed for kStaleAfter.
    void dropStaleTransfers();

private:
    struct Progress {
        qsizetype chunkCount = 0;
        qint64 changedAtMs = 0;
    };

    FileChunks &m_chunks;
    std::map<qint64, Progress> m_progress;
    Timer m_sweepTimer;
};

// The last component of a path sent by the viewer (after the last slash or backslash). Throws
// when that is empty, "." or "..".
QString fileNameOf(const QString &name);

}  // namespace zarvo
