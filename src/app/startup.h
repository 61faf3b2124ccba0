#pragma once

#include "launch_loop.h"
#include "process_role.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

// What start-up hands over to the rest of the program once the role is known.
struct StartupHooks {
    // Answers whether the bridge server listens: only then is the UI process launched.
    std::function<bool(int port)> startBridgeServer;
    std::function<void(int port)> startBridgeClient;
    // Builds what the process runs: the window in the UI role (or after a failed role step), the session
    // machinery in the service role.
    std::function<QCoro::Task<>(std::optional<ProcessRole> role)> buildUserInterface;
    std::function<void(int exitCode)> exitProcess;
    // A plain start by the user first asks a window already running on this desktop to come forward
    // (optional).
    std::function<QCoro::Task<>()> bringRunningWindowForward;
};

// The start-up sequence: first log line, store, package information, command line, role, then the
// user interface. Failures are logged and start-up goes on, as far as it can.
class Startup {
public:
    explicit Startup(StartupHooks hooks) : m_hooks(std::move(hooks)) {}

    QCoro::Task<> run();

    std::optional<ProcessRole> role() const { return m_role; }
    const LaunchLoop *launchLoop() const { return m_launchLoop.get(); }

private:
    QCoro::Task<> readCommandLine();
    QCoro::Task<> takeRole();

    StartupHooks m_hooks;
    std::optional<ProcessRole> m_role;
    std::unique_ptr<LaunchLoop> m_launchLoop;
};

}  // namespace zarvo
