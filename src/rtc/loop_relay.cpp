#include "loop_relay.h"

namespace zarvo::rtc {

void LoopRelay::post(std::function<void(QObject *owner)> work)
{
    // Posting under the lock: detach() cannot finish (and the owner cannot be deleted) in between,
    // and Qt discards events still queued for an object when it is deleted.
    std::lock_guard lock(m_mutex);
    if (!m_owner)
        return;
    QMetaObject::invokeMethod(
        m_owner,
        [self = weak_from_this(), work = std::move(work)] {
            if (const auto relay = self.lock()) {
                if (QObject *owner = relay->attachedOwner())
                    work(owner);
            }
        },
        Qt::QueuedConnection);
}

QObject *LoopRelay::attachedOwner()
{
    std::lock_guard lock(m_mutex);
    return m_owner;
}

void LoopRelay::detach()
{
    std::lock_guard lock(m_mutex);
    m_owner = nullptr;
}

}  // namespace zarvo::rtc
