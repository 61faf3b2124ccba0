#pragma once

#include "agent_process.h"
#include "agent_ui_process.h"
#include "core/json.h"
#include "media_stage.h"
#include "system_bus.h"

#include <QTemporaryDir>

#include <chrono>

namespace zarvo::test {

// The real agent as the device of a media stage, its service process started as systemd starts it:
// root, confined as the unit says (zarvo_unit_sandbox applies its settings), an empty environment plus
// what the unit and the service manager set (a private home, INVOCATION_ID, PATH), the machine's system
// bus, the stage's local service in a deployment file only root can read, and loopback ICE. It finds the desktop
// session through logind on that bus and launches its UI process there. Both are stopped with the object.
// `extraSettings` go into the deployment file beside the stage's (a benchmark's frameTiming, say); `diagnostics` into
// the service's environment (a tracer a test reads, say).
class AgentDevice {
public:
    AgentDevice(const SystemBus &bus, const rtc::test::MediaStage &stage, const Json &extraSettings = Json::object(),
                const QProcessEnvironment &diagnostics = {});
    ~AgentDevice();
    AgentDevice(const AgentDevice &) = delete;
    AgentDevice &operator=(const AgentDevice &) = delete;

    // Until the device has joined its signalling room.
    bool waitUntilOnline(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Lines the service process printed, for checks and failure messages.
    QString output() { return m_service.output(); }
    int countInOutput(const QString &fragment) { return int(output().count(fragment)); }
    // The service process's resident memory in KiB (0 when it is not running).
    qint64 residentKiB() const;
    // The UI processes this service launched.
    QList<UiProcess> uiProcesses() const { return findUiProcesses(m_portArgument); }
    // The service process itself, to stop it as systemd does and watch it go.
    AgentProcess &service() { return m_service; }

private:
    QString writeDeploymentFile(const rtc::test::MediaStage &stage, const Json &extraSettings);

    QString m_portArgument;
    QTemporaryDir m_deployment;
    AgentProcess m_service;
};

}  // namespace zarvo::test
