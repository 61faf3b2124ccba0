#include "ctl_fixture.h"

#include "agent_process.h"
#include "core/preferences.h"

namespace zarvo::test {

namespace {
using namespace std::chrono_literals;
const QString kSecret = QStringLiteral("Y3RsLWludGVncmF0aW9uLXNpZ25pbmctc2VjcmV0LTE=");
const QString kPayloadKey = QStringLiteral("ctl-payload-key-of-32-characters");
}  // namespace

const QString CtlTest::kDevice = QStringLiteral("AB12CD34");
const QString CtlTest::kPassword = QStringLiteral("pass1234");

void CtlTest::startDevserver()
{
    ScopedEnv secret("ZARVO_SIGNING_SECRET", kSecret);
    ScopedEnv key("ZARVO_PAYLOAD_KEY", kPayloadKey);
    m_devserver.start();
    m_apiBaseUrl = m_devserver.apiUrl();
}

CtlRun CtlTest::ctl(const QStringList &arguments, const QByteArray &input)
{
    AgentProcess process(QStringLiteral(ZARVO_CTL_EXECUTABLE), QProcess::SeparateChannels);
    process.setHome(m_home.path());
    process.setEnv(QStringLiteral("ZARVODESK_DEPLOYMENT_FILE"), m_home.path() + QStringLiteral("/no-deployment.json"));
    process.setEnv(QStringLiteral("ZARVODESK_API_BASE_URL"),
                   m_apiBaseUrl.isEmpty() ? QStringLiteral("http://127.0.0.1:9") : m_apiBaseUrl);
    process.setEnv(QStringLiteral("ZARVODESK_SIGN_SECRET"), kSecret);
    process.setEnv(QStringLiteral("ZARVODESK_PAYLOAD_KEY"), kPayloadKey);
    process.start(arguments);
    process.closeInput(input);
    const bool ended = process.waitForExit(30s);
    EXPECT_TRUE(ended) << "zarvodeskctl " << arguments.join(' ').toStdString() << " did not end";
    return {ended ? process.exitCode() : -1, process.output(), process.errorOutput()};
}

std::optional<QString> CtlTest::preference(CacheKey key) const
{
    return Preferences(m_home.path() + QStringLiteral("/config/zarvodesk")).read(key);
}

}  // namespace zarvo::test
