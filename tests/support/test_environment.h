#pragma once

#include "core/clock.h"
#include "platform/fake/fake_platform.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace zarvo::test {

// Sets an environment variable for the life of the object and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
    bool m_wasSet;
};

// A fresh world for each test: private XDG folders, a deployment file naming this machine as the API
// host (nothing a test starts reaches the built-in one), a new store and preferences, the fake native
// side, a manual clock, and the console captured.
class AgentTest : public testing::Test {
protected:
    AgentTest();
    ~AgentTest() override;

    FakePlatform &native() { return *m_native; }
    ManualClock &clock() { return *m_clock; }
    const QStringList &console() const { return m_console; }
    // Whether a console line from `fromLine` on holds `fragment`.
    bool consoleHas(const QString &fragment, qsizetype fromLine = 0) const;
    qsizetype consoleLines() const;
    QString home() const { return m_home.path(); }
    // Moves the manual clock and lets woken work run.
    void advance(std::chrono::milliseconds duration);

private:
    QTemporaryDir m_home;
    std::unique_ptr<ScopedEnv> m_config;
    std::unique_ptr<ScopedEnv> m_state;
    std::unique_ptr<ScopedEnv> m_deployment;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakePlatform> m_native;
    mutable std::mutex m_consoleMutex;
    QStringList m_console;
};

}  // namespace zarvo::test
