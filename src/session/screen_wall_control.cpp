#include "screen_wall_control.h"

#include "core/time_lock.h"
#include "session_context.h"

namespace zarvo {

namespace {
constexpr std::chrono::seconds kWatchPeriod(10);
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
    if (!useLock(QStringLiteral("handleScreenWallConfig"), kFetchIntervalMs) && m_handlers.fetchConfig)
        m_handlers.fetchConfig();
    emit m_view.refreshRequested();
    // The expired handle is not dropped inside its own call; the next start or stop replaces it.
    m_screenWallWatchTimer = Clock::instance().callAfter(kWatchPeriod, [this] { endScreenWall(); });
}

void ScreenWallControl::stopHandleScreenWallConfig()
{
    m_screenWallWatchTimer.reset();
    endScreenWall();
}

void ScreenWallControl::endScreenWall()
{
    m_active = false;
    updateScreenWallConfig(Json{{"setimg", "none"}});
    emit m_view.refreshRequested();
}

}  // namespace zarvo
