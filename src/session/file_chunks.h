#pragma once

#include "core/byte_buffers.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <memory>
#include <vector>

namespace zarvo {

// The binary frames of the file transfers in progress, by transfer key. What they hold is counted as
// frames come and go (payload, header and a fixed cost per frame), and until the file they make is
// written, so that a viewer cannot fill this machine's memory, not even with frames that carry no
// payload or with files that the disk takes long to write.
class FileChunks {
public:
    // The frames of one transfer, taken out to be written. What they cost stays counted against the
    // bound until this is gone: the file merged from them is in memory until it is written.
    class Taken {
    public:
        Taken() = default;
        Taken(QList<DecodedFrame> frames, qint64 bytes, std::shared_ptr<qint64> counter);
        ~Taken();
        Taken(Taken &&other) noexcept;
        Taken &operator=(Taken &&other) noexcept;
        Taken(const Taken &) = delete;
        Taken &operator=(const Taken &) = delete;

        QList<DecodedFrame> frames;

    private:
        void release();

        qint64 m_bytes = 0;
        std::shared_ptr<qint64> m_counter;
    };

    // Files in transit may hold at most this many bytes together.
    static constexpr qint64 kMaxHeldBytes = qint64(512) * 1024 * 1024;
    // What a frame costs besides its payload and header: its bookkeeping.
    static constexpr qint64 kFrameOverheadBytes = 128;
    // A transfer of more frames is refused whatever their size.
    static constexpr qsizetype kMaxFramesPerTransfer = 1 << 16;

    // Adds a frame to the transfer `key`. Throws std::length_error, dropping that transfer, when the
    // frame would pass either bound.
    void add(qint64 key, DecodedFrame frame);
    // Removes the transfer and hands over its frames (none for an unknown key), still counted.
    Taken take(qint64 key);
    void drop(qint64 key);
    void clear();

    bool contains(qint64 key) const { return m_transfers.count(key) > 0; }
    bool empty() const { return m_transfers.empty(); }
    // The frames of a transfer in arrival order (empty for an unknown key).
    const QList<DecodedFrame> &frames(qint64 key) const;
    std::vector<qint64> keys() const;
    // What the transfers in progress and the files taken out and not yet written cost together.
    qint64 heldBytes() const { return m_heldBytes + *m_takenBytes; }

private:
    struct Transfer {
        QList<DecodedFrame> frames;
        qint64 bytes = 0;
    };
    static qint64 costOf(const DecodedFrame &frame);

    std::map<qint64, Transfer> m_transfers;
    qint64 m_heldBytes = 0;
    // Shared with every Taken, which may outlive this object (a write still going on at its end).
    std::shared_ptr<qint64> m_takenBytes = std::make_shared<qint64>(0);
};

// Files one binary data-channel frame under the integer `key` of its JSON header. Throws on a frame
// that is not laid out as a header and payload, a header that is not JSON (or nested too deeply) or a
// key that is not an integer, and when the transfer would pass a bound (its frames are then dropped).
void collectFileChunk(FileChunks &chunks, const QByteArray &frame);

}  // namespace zarvo
