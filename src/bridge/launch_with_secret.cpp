#include "launch_with_secret.h"

#include "platform/zarvo_simulator_platform.h"

namespace zarvo {

namespace {

// Launches may overlap (a slow one and the next tick's); the variable stays until the last has ended,
// holding the newest secret, which the server accepts as well as the older ones.
class SecretInEnvironment {
public:
    explicit SecretInEnvironment(const QString &secret)
    {
        qputenv(kBridgeSecretVariable, secret.toLatin1());
        ++launching();
    }
    ~SecretInEnvironment()
    {
        if (--launching() == 0)
            qunsetenv(kBridgeSecretVariable);
    }
    SecretInEnvironment(const SecretInEnvironment &) = delete;
    SecretInEnvironment &operator=(const SecretInEnvironment &) = delete;

private:
    static int &launching()
    {
        static int count = 0;
        return count;
    }
};

QCoro::Task<bool> launchWithSecret(QString secret, QString wsPort)
{
    const SecretInEnvironment environment(secret);
    co_return co_await ZarvoSimulatorPlatform::instance().launchApp(wsPort);
}

}  // namespace

QCoro::Task<bool> launchAppWithBridgeSecret(BridgeSecrets &secrets, const QString &wsPort)
{
    return launchWithSecret(secrets.issue(), wsPort);
}

}  // namespace zarvo
