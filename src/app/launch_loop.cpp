#include "launch_loop.h"

#include "core/async.h"
#include "core/log.h"
#include "platform/zarvo_simulator_platform.h"

namespace zarvo {

QCoro::Task<> LaunchLoop::attempt()
{
    --m_attemptsLeft;
    if (m_attemptsLeft < 0)
        co_return;
    m_success = co_await ZarvoSimulatorPlatform::instance().launchApp(QString::number(m_port));
}

QCoro::Task<> LaunchLoop::start()
{
    m_attemptsLeft = 5;
    m_success = false;
    try {
        co_await attempt();
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
        co_return;
    }
    if (m_success)
        co_return;
    m_timer = Clock::instance().callEvery(std::chrono::seconds(1), [this] { detach(tick()); });
}

QCoro::Task<> LaunchLoop::tick()
{
    if (m_attemptsLeft < 0 || m_success) {
        m_timer.reset();
        co_return;
    }
    try {
        co_await attempt();
    } catch (const std::exception &error) {
        insertLog(QStringLiteral("launchAppFlag catch"));
        zarvoPrint(QString::fromUtf8(error.what()));
    }
}

}  // namespace zarvo
