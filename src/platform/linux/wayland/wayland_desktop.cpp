#include "wayland_desktop.h"

#include "core/log.h"
#include "platform/linux/session/desktop_session_tracker.h"
#include "platform/native_error.h"

namespace zarvo::wayland {

WaylandDesktop::WaylandDesktop(QString program) : m_holders(std::move(program))
{
    connect(&DesktopSessionTracker::instance(), &DesktopSessionTracker::changed, this,
            &WaylandDesktop::onServedSessionChanged);
}

WaylandDesktop::~WaylandDesktop() = default;

QCoro::Task<SessionHolderLink *> WaylandDesktop::link()
{
    const auto alive = m_lifetime.token();
    const auto session = co_await DesktopSessionTracker::instance().current();
    if (!alive)
        throw NativeError(QStringLiteral("the agent is stopping"));
    if (!session)
        throw NativeError(noDesktopSessionReason());
    if (!session->servable())
        throw NativeError(session->unservableReason());
    if (session->type != QLatin1String("wayland"))
        throw NativeError(QStringLiteral("the served session is not a Wayland session"));
    if (m_share && (m_sessionId != session->id || !m_share->link()))
        letGo(QStringLiteral("its session ended"));
    if (!m_share) {
        std::unique_ptr<HolderShare> share;
        try {
            share = co_await m_holders.share(*session);
        } catch (const HolderError &error) {
            throw NativeError(QString::fromUtf8(error.what()));
        }
        if (!alive)
            throw NativeError(QStringLiteral("the agent is stopping"));
        // Another call may have opened it meanwhile; either share is the same holder.
        if (!m_share) {
            m_share = std::move(share);
            m_sessionId = session->id;
        }
    }
    if (m_holds == 0)
        m_idleRelease = Clock::instance().callAfter(kIdleRelease, [this] { letGo(QStringLiteral("unused")); });
    SessionHolderLink *opened = m_share->link();
    if (!opened)
        throw NativeError(QStringLiteral("the Wayland session ended"));
    co_return opened;
}

SessionHolderLink *WaylandDesktop::currentLink() const
{
    return m_share ? m_share->link() : nullptr;
}

std::shared_ptr<void> WaylandDesktop::hold()
{
    ++m_holds;
    m_idleRelease.reset();
    return {nullptr, [this, alive = m_lifetime.token()](void *) {
                if (alive)
                    onHoldEnded();
            }};
}

void WaylandDesktop::onHoldEnded()
{
    if (--m_holds == 0)
        letGo(QStringLiteral("no capture uses it"));
}

void WaylandDesktop::letGo(const QString &why)
{
    m_idleRelease.reset();
    if (!m_share)
        return;
    zarvoPrint(QStringLiteral("wayland session let go"), m_sessionId + QStringLiteral(": ") + why);
    m_share.reset();
}

void WaylandDesktop::onServedSessionChanged()
{
    const auto session = DesktopSessionTracker::instance().known();
    if (m_sessionId.isEmpty() || (session && session->id == m_sessionId))
        return;
    letGo(QStringLiteral("the desktop session is no longer served"));
    m_holders.endSession(std::exchange(m_sessionId, QString()));
}

}  // namespace zarvo::wayland
