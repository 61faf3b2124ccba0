#include "deployment_override.h"

#include "core/deployment_settings.h"

namespace zarvo::test {

DeploymentOverride::DeploymentOverride(const Values &values)
{
    m_env.push_back(
        std::make_unique<ScopedEnv>("ZARVODESK_DEPLOYMENT_FILE", QStringLiteral("/nonexistent/deployment.json")));
    const std::pair<const char *, QString> settings[] = {
        {"ZARVODESK_SIGN_SECRET", values.signSecret},  {"ZARVODESK_PAYLOAD_KEY", values.payloadKey},
        {"ZARVODESK_API_BASE_URL", values.apiBaseUrl}, {"ZARVODESK_EXTRA_CA_FILE", values.extraCaFile},
        {"ZARVODESK_API_HOST", values.apiHost},        {"ZARVODESK_IMAGE_CDN_HOST", values.imageCdnHost},
        {"ZARVODESK_UDP_PORT", values.udpPort},
    };
    for (const auto &[name, value] : settings)
        m_env.push_back(std::make_unique<ScopedEnv>(name, value));
    DeploymentSettings::reloadForTesting();
}

DeploymentOverride::~DeploymentOverride()
{
    m_env.clear();
    DeploymentSettings::reloadForTesting();
}

}  // namespace zarvo::test
