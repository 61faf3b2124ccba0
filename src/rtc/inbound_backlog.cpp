#include "inbound_backlog.h"

#include <utility>

namespace zarvo::rtc {

InboundBacklog::Added InboundBacklog::add(DataChannelMessage message)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return Added::Dropped;
    const Size grown{m_pending.messages + 1, m_pending.bytes + message.data.size()};
    if (grown.messages > kBound.messages || grown.bytes > kBound.bytes) {
        m_closed = true;
        m_overflowedAt = grown;
        m_messages.clear();
        m_pending = {};
        return Added::Overflowed;
    }
    m_pending = grown;
    m_messages.push_back(std::move(message));
    return std::exchange(m_asked, true) ? Added::Queued : Added::First;
}

InboundBacklog::Size InboundBacklog::overflowedAt() const
{
    std::lock_guard lock(m_mutex);
    return m_overflowedAt;
}

InboundBacklog::Taken InboundBacklog::take(qsizetype count)
{
    std::lock_guard lock(m_mutex);
    Taken taken;
    while (!m_messages.empty() && qsizetype(taken.messages.size()) < count) {
        m_pending.messages -= 1;
        m_pending.bytes -= m_messages.front().data.size();
        taken.messages.push_back(std::move(m_messages.front()));
        m_messages.pop_front();
    }
    m_asked = taken.more = !m_messages.empty();
    return taken;
}

}  // namespace zarvo::rtc
