#pragma once

#include "test_environment.h"

#include <QString>

#include <memory>
#include <vector>

namespace zarvo::test {

// Deployment settings for one test: each given setting is set through its environment variable (no
// deployment file is read) and the process-wide settings are reloaded; both are undone afterwards.
class DeploymentOverride {
public:
    struct Values {
        QString signSecret;
        QString payloadKey;
        QString apiBaseUrl;
        QString extraCaFile;
        QString apiHost = QStringLiteral("127.0.0.1");  // where the UDP side channel goes
        QString imageCdnHost;
        QString udpPort;
    };

    explicit DeploymentOverride(const Values &values);
    ~DeploymentOverride();
    DeploymentOverride(const DeploymentOverride &) = delete;
    DeploymentOverride &operator=(const DeploymentOverride &) = delete;

private:
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

}  // namespace zarvo::test
