#pragma once

#include "data_channel.h"

#include <deque>
#include <mutex>
#include <vector>

namespace zarvo::rtc {

// Data-channel messages received on webrtcbin's thread and not yet handled on the event loop. The
// receiving side cannot push back, so a peer that keeps sending faster than the loop handles would
// grow it without end: past its bound it takes nothing more, and what it held is dropped.
class InboundBacklog {
public:
    struct Size {
        qsizetype messages = 0;
        qsizetype bytes = 0;
    };
    // 40 s of input at 500 commands a second, or a thousand of the largest messages.
    static constexpr Size kBound{20'000, qsizetype{64} * 1024 * 1024};

    enum class Added {
        First,       // the backlog was idle: the loop is to be asked to take it
        Queued,      // the loop has been asked already
        Overflowed,  // this message went past the bound: the backlog is closed and emptied
        Dropped,     // the backlog was closed before
    };

    // Any thread.
    Added add(DataChannelMessage message);
    // What was pending when the bound was passed (nothing before).
    Size overflowedAt() const;
    struct Taken {
        std::vector<DataChannelMessage> messages;
        bool more = false;  // the loop is still asked to take the rest
    };
    // The loop's thread: up to `count` messages, oldest first. When none remain the backlog is idle
    // again.
    Taken take(qsizetype count);

private:
    mutable std::mutex m_mutex;
    std::deque<DataChannelMessage> m_messages;
    Size m_pending;
    Size m_overflowedAt;
    bool m_asked = false;
    bool m_closed = false;
};

}  // namespace zarvo::rtc
