#pragma once

#include "core/clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace zarvo {

// Launches the UI process with the bridge port: one attempt at once, then one a second while none has
// answered true, at most five in all.
class LaunchLoop {
public:
    // One launch of the UI process with the port as text; the native launchApp unless given.
    using LaunchFunction = std::function<QCoro::Task<bool>(QString wsPort)>;

    explicit LaunchLoop(int port, LaunchFunction launch = {}) : m_port(port), m_launch(std::move(launch)) {}

    QCoro::Task<> start();
    bool succeeded() const { return m_success; }
    bool running() const { return bool(m_timer); }

private:
    QCoro::Task<> attempt();
    QCoro::Task<> tick();

    int m_port;
    LaunchFunction m_launch;
    int m_attemptsLeft = 5;
    bool m_success = false;
    Timer m_timer;
};

}  // namespace zarvo
