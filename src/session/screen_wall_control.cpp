#include "screen_wall_control.h"

#include "core/time_lock.h"
#include "session_context.h"

namespace zarvo {

namespace {
constexpr qint64 kFetchIntervalMs = 4000;
}  // namespace

void ScreenWallControl::updateScreenWallConfig(const Json &config)
{
    if (m_handlers.applyConfig)
        m_handlers.applyConfig(config);
}

void ScreenWallControl::startHandleScreenWallConfig()
{
    m_active = true;
    m_screenWallWatchTimer.reset();
    m_expiredWatchTimer.reset();
    if (!useLock(QStringLiteral("handleScreenWallConfig"), kFetchIntervalMs) && m_handlers.fetchConfig)
        m_handlers.fetchConfig();
    emit m_view.refreshRequested();
    m_screenWallWatchTimer = Clock::instance().callAfter(kWatchPeriod, [this] {
        // Kept until the next start or stop: a handle is not dropped inside its own call.
        m_expiredWatchTimer = std::move(m_screenWallWatchTimer);
        endScreenWall();
    });
}

void ScreenWallControl::stopHandleScreenWallConfig()
{
    m_screenWallWatchTimer.reset();
    m_expiredWatchTimer.reset();
    endScreenWall();
}

void ScreenWallControl::deactivate()
{
    m_active = false;
    m_screenWallWatchTimer.reset();
}

void ScreenWallControl::endScreenWall()
{
    m_active = false;
    updateScreenWallConfig(Json{{"setimg", "none"}});
    emit m_view.refreshRequested();
}

}  // namespace zarvo
