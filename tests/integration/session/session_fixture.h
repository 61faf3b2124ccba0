#pragma once

#include "deployment_override.h"
#include "devserver_process.h"
#include "session/connect_state.h"
#include "test_environment.h"

#include <memory>

namespace zarvo::test {

// A connection controller in this process against the real local service (API and signalling), on
// the system clock: the service checks request timestamps against its own.
class SessionFixture : public AgentTest {
protected:
    static const QString kDevice;
    static const QString kPassword;

    SessionFixture();
    ~SessionFixture() override;

    // Starts the service (on `apiPort` when given) with this test's secrets and points the store at it.
    void startDevserver(quint16 apiPort = 0);
    // The stored account, as the bridge leaves it in the service process.
    void storeAccount(const QString &device, const QString &password);
    ConnectState &makeConnectState(bool serviceProcess);
    int consoleCount(const QString &fragment) const;
    QString memoryLog() const;

    DevserverProcess devserver;
    std::unique_ptr<DeploymentOverride> deployment;
    std::unique_ptr<ConnectState> state;
    QList<int> exitCodes;
};

}  // namespace zarvo::test
