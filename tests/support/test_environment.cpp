#include "test_environment.h"

#include "core/controller.h"
#include "core/deployment_settings.h"
#include "core/log.h"
#include "core/preferences.h"
#include "core/time_lock.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace zarvo::test {

ScopedEnv::ScopedEnv(const char *name, const QString &value)
    : m_name(name), m_old(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv()
{
    if (m_wasSet)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

AgentTest::AgentTest()
    : m_config(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", m_home.path() + QStringLiteral("/config"))),
      m_state(std::make_unique<ScopedEnv>("XDG_STATE_HOME", m_home.path() + QStringLiteral("/state"))),
      m_deployment(std::make_unique<ScopedEnv>("ZARVODESK_DEPLOYMENT_FILE", m_home.filePath("deployment.json"))),
      m_clock(std::make_unique<ManualClock>()), m_native(std::make_unique<FakePlatform>())
{
    QFile deployment(m_home.filePath(QStringLiteral("deployment.json")));
    if (deployment.open(QIODevice::WriteOnly))
        deployment.write(R"({"apiHost":"127.0.0.1"})");
    deployment.close();
    DeploymentSettings::reloadForTesting();
    Clock::setInstance(m_clock.get());
    ZarvoSimulatorPlatform::setInstance(m_native.get());
    // Streaming threads print too.
    setConsoleSink([this](const QString &line) {
        std::lock_guard lock(m_consoleMutex);
        m_console.append(line);
    });
    Controller::resetInstanceForTesting();
    Preferences::resetInstanceForTesting();
    resetLocksForTesting();
}

AgentTest::~AgentTest()
{
    ZarvoSimulatorPlatform::setInstance(nullptr);
    m_native.reset();
    // Released calls end over several turns (each wait resumes on a later one) before the clock goes.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    setConsoleSink(nullptr);
    Clock::setInstance(nullptr);
    m_deployment.reset();
    DeploymentSettings::reloadForTesting();
}

bool AgentTest::consoleHas(const QString &fragment, qsizetype fromLine) const
{
    std::lock_guard lock(m_consoleMutex);
    for (qsizetype line = std::max<qsizetype>(0, fromLine); line < m_console.size(); ++line) {
        if (m_console[line].contains(fragment))
            return true;
    }
    return false;
}

qsizetype AgentTest::consoleLines() const
{
    std::lock_guard lock(m_consoleMutex);
    return m_console.size();
}

void AgentTest::advance(std::chrono::milliseconds duration)
{
    m_clock->advance(duration);
    QCoreApplication::processEvents();
}

}  // namespace zarvo::test
