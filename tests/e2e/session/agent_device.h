#pragma once

#include "agent_process.h"
#include "media_stage.h"

#include <chrono>

namespace zarvo::test {

// The real agent as the device of a media stage: its service process (started as the service
// manager would) with the stage's account in its preferences and the stage's local service as its
// servers; it launches its own UI process. Both are stopped with the object.
class AgentDevice {
public:
    explicit AgentDevice(const rtc::test::MediaStage &stage);
    ~AgentDevice();
    AgentDevice(const AgentDevice &) = delete;
    AgentDevice &operator=(const AgentDevice &) = delete;

    // Until the device has joined its signalling room.
    bool waitUntilOnline(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Lines the service process printed, for checks and failure messages.
    QString output() { return m_service.output(); }
    int countInOutput(const QString &fragment) { return output().count(fragment); }
    // The private home the agent runs with (its received files land in Downloads there).
    QString home() const { return m_service.home(); }
    // The service process's resident memory in KiB (0 when it is not running).
    qint64 residentKiB() const;

private:
    QString m_portArgument;
    AgentProcess m_service;
};

}  // namespace zarvo::test
