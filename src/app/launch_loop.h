#pragma once

#include "core/clock.h"

#include <QCoroTask>

namespace zarvo {

// Launches the UI process with the bridge port: one attempt at once, then one a second while none has
// answered true, at most five in all.
class LaunchLoop {
public:
    explicit LaunchLoop(int port) : m_port(port) {}

    QCoro::Task<> start();
    bool succeeded() const { return m_success; }
    bool running() const { return bool(m_timer); }

private:
    QCoro::Task<> attempt();
    QCoro::Task<> tick();

    int m_port;
    int m_attemptsLeft = 5;
    bool m_success = false;
    Timer m_timer;
};

}  // namespace zarvo
