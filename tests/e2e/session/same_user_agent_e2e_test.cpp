// The service and its UI process run by one user, as a build run by hand runs them: both use that
// user's preference file, and each stores the account there.
#include "agent_process.h"
#include "device_account.h"
#include "devserver_process.h"
#include "free_port.h"
#include "user_desktop.h"
#include "user_process.h"
#include "wait.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

constexpr char kDeviceCode[] = "SAME1234";
constexpr char kPassword[] = "pass1234";

// The service role started by hand as the desktop's user, with DISPLAY: it serves that display and
// launches its UI process there as the same user. Both are stopped with the object.
class SameUserService {
public:
    SameUserService(const test::UserDesktop &desktop, test::DevserverProcess &devserver)
        : m_portArgument(QStringLiteral("--wsPort=%1").arg(test::freeTcpPort()))
    {
        QProcessEnvironment environment = desktop.environment();
        for (const char *sanitizer : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (qEnvironmentVariableIsSet(sanitizer))
                environment.insert(sanitizer, qEnvironmentVariable(sanitizer));
        }
        const Json secrets = devserver.secrets();
        const std::pair<const char *, QString> settings[] = {
            {"ZARVODESK_SERVICE_MANAGER", QStringLiteral("1")},
            {"ZARVODESK_DEPLOYMENT_FILE", desktop.user().home() + QStringLiteral("/no-deployment.json")},
            {"ZARVODESK_API_BASE_URL", devserver.apiUrl()},
            {"ZARVODESK_SIGNALLING_URL", devserver.signallingUrl()},
            {"ZARVODESK_API_HOST", QStringLiteral("127.0.0.1")},
            {"ZARVODESK_UDP_PORT", QString::number(devserver.udpPort())},
            {"ZARVODESK_IMAGE_CDN_HOST", devserver.cdnHost()},
            {"ZARVODESK_EXTRA_CA_FILE", devserver.caFile()},
            {"ZARVODESK_SIGN_SECRET", toQString(secrets.value("signingSecret", Json("")))},
            {"ZARVODESK_PAYLOAD_KEY", toQString(secrets.value("payloadKey", Json("")))},
        };
        for (const auto &[name, value] : settings)
            environment.insert(QString::fromLatin1(name), value);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        test::startAsUser(m_process, desktop.user(), environment, test::AgentProcess::executable(), {m_portArgument});
    }
    ~SameUserService()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
        // The launched UI process outlives the service that started it.
        test::AgentProcess::killAllWithArgument(m_portArgument);
    }
    SameUserService(const SameUserService &) = delete;
    SameUserService &operator=(const SameUserService &) = delete;

    // What the service and the UI it launched (on the same console) printed so far.
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }

private:
    QString m_portArgument;
    QProcess m_process;
    QString m_output;
};

// Every write of the account by one process is a change of the file to the other: if either took one
// for a new account, they would log in again and again.
TEST(SameUserAgentTest, AnIdleServiceAndUiOfOneUserLogInOnce)
{
    test::UserDesktop desktop;
    test::DevserverProcess devserver;
    devserver.start();
    devserver.createAccount(kDeviceCode, kPassword);
    test::storeDeviceAccount(desktop.user(), kDeviceCode, kPassword);

    SameUserService service(desktop, devserver);
    const auto logins = [&] { return int(devserver.log().count(QStringLiteral("POST /desk_user/login "))); };
    // The service's side of the hand-over of the account.
    const auto handOvers = [&] {
        return int(service.output().count(QStringLiteral(R"(webSocketHandler message:{"type":"handleInitWs")")));
    };
    ASSERT_TRUE(test::waitUntil([&] { return logins() >= 1 && handOvers() >= 1; }, 60s))
        << service.output().toStdString() << devserver.log().toStdString();

    // Not a wait for an event: 30 s in which nothing more may happen.
    test::pumpEvents(30s);
    EXPECT_EQ(logins(), 1) << devserver.log().right(20000).toStdString() << service.output().toStdString();
    EXPECT_EQ(handOvers(), 1) << service.output().right(20000).toStdString();
    EXPECT_TRUE(service.output().contains("===joinResult===")) << service.output().right(20000).toStdString();
}

}  // namespace
}  // namespace zarvo
