#include "deployment_override.h"
#include "devserver_process.h"
#include "test_environment.h"
#include "wait.h"

#include "core/controller.h"
#include "net/burying_point_api.h"
#include "net/desk_config_api.h"
#include "net/desk_version_api.h"
#include "net/global_msg_global_api.h"
#include "net/http_request.h"
#include "net/login_record_api.h"
#include "net/payload_decryption.h"
#include "net/screen_wall_api.h"
#include "net/tencentcloud_cos_api.h"
#include "net/user_api.h"
#include "net/ws_api.h"

namespace zarvo::test {
namespace {

const QString kSecret = QStringLiteral("ZGV2c2VydmVyLWludGVncmF0aW9uLXNpZ24tc2VjcmV0");
const QString kPayloadKey = QStringLiteral("devserver-payload-key-32-chars!!");
const QString kDevice = QStringLiteral("AB12CD34");
// Non-ASCII and query-special characters: they must survive the signature and the query string.
const QString kPassword = QStringLiteral("p+s&=/é1");

// The client against the real local service, which checks every signature as the server does.
class DevServerApiTest : public AgentTest {
protected:
    void SetUp() override
    {
        Clock::setInstance(nullptr);  // the service refuses timestamps far from its own clock
        {
            // The service takes its secrets from the environment it starts with.
            ScopedEnv secret("ZARVO_SIGNING_SECRET", kSecret);
            ScopedEnv key("ZARVO_PAYLOAD_KEY", kPayloadKey);
            devserver.start();
        }
        deployment = std::make_unique<DeploymentOverride>(DeploymentOverride::Values{
            .signSecret = kSecret, .payloadKey = kPayloadKey, .extraCaFile = readyText("caFile")});
        Controller::instance().apiServer.set({{"api", devserver.apiUrl()}});
    }

    QString readyText(const char *member) { return toQString(devserver.process().ready().at(member)); }
    static int codeOf(const Json &answer) { return answer.is_object() ? answer.value("code", -1) : -1; }

    DevserverProcess devserver;
    std::unique_ptr<DeploymentOverride> deployment;
};

TEST_F(DevServerApiTest, RegistersLogsInAndDecryptsTheTurnSettings)
{
    EXPECT_EQ(codeOf(run(UserApi::fetchDeskUserRegister(kDevice, kPassword))), 200);
    EXPECT_EQ(codeOf(run(UserApi::fetchDeskUserLogin(kDevice, kPassword))), 200);
    const Json refused = run(UserApi::fetchDeskUserLogin(kDevice, "wrongpw1"));
    EXPECT_EQ(codeOf(refused), 403);
    EXPECT_TRUE(refused.at("msg").is_string());

    const Json rtc = run(DeskConfigApi::fetchDeskConfigRtcConfig(kDevice, kPassword));
    ASSERT_EQ(codeOf(rtc), 200) << rtc.dump();
    const DecryptedPayload payload =
        decryptCBC(toQString(rtc.at("data").at("encryptData")), toQString(rtc.at("data").at("iv")));
    ASSERT_TRUE(payload.success);
    const Json turn = parseJson(payload.decryptedText).at("turnserver");
    EXPECT_TRUE(turn.at("urls").is_string());
    EXPECT_TRUE(turn.at("username").is_string());
    EXPECT_TRUE(turn.at("credential").is_string());

    const Json sts = run(TencentcloudCosApi::getTencentcloudCosSts(kDevice, kPassword, "screenwall/AB12CD34/1.webp"));
    EXPECT_EQ(codeOf(sts), 200) << sts.dump();

    EXPECT_EQ(codeOf(run(UserApi::fetchDeskUserUpdateByUuid(kDevice, kPassword, "newpass1"))), 200);
    EXPECT_EQ(codeOf(run(UserApi::fetchDeskUserLogin(kDevice, "newpass1"))), 200);
}

TEST_F(DevServerApiTest, EverySignedRequestIsAccepted)
{
    ASSERT_EQ(codeOf(run(UserApi::fetchDeskUserRegister(kDevice, kPassword))), 200);
    struct Case {
        const char *name;
        std::function<QCoro::Task<Json>()> call;
    };
    const Case cases[] = {
        {"ad config", [] { return DeskConfigApi::fetchDeskConfigAdConfig(); }},
        {"screen wall config", [] { return ScreenWallApi::fetchScreenWallConfig(kDevice); }},
        {"unsigned picture", [] { return ScreenWallApi::fetchScreenWallSetImg(kDevice, kPassword, "", ""); }},
        {"global messages", [] { return GlobalMsgGlobalApi::fetchGlobalMsgGlobal(); }},
        {"version check", [] { return DeskVersionApi::fetchDeskVersionCheck("1.0.0"); }},
        {"login record",
         [] {
             return LoginRecordApi::fetchLoginRecordCreate({kDevice, "Linux", "Acme", "X1", "{}"});
         }},
        // Reals are hashed as written: 1.0 stays 1.0 on both sides.
        {"click with reals", [] { return BuryingPointApi::fetchBuryingPointCreate(kDevice, 1.0, 0.5, "标题"); }},
        {"break of an ended session", [] { return WsApi::fetchWsBreakRemote(kDevice, "-1"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = run(c.call());
        EXPECT_EQ(codeOf(answer), 200) << answer.dump();
    }
}

TEST_F(DevServerApiTest, AWrongSecretIsRefusedWithTheServersAnswer)
{
    DeploymentOverride wrongSecret{{.signSecret = QStringLiteral("d3Jvbmctc2VjcmV0LXdyb25nLXNlY3JldC13cm9uZyE=")}};
    const Json answer = run(UserApi::fetchDeskUserLogin(kDevice, kPassword));
    EXPECT_EQ(codeOf(answer), 401);
    EXPECT_TRUE(consoleHas("==== Error /desk_user/login ===="));
}

// The storage speaks HTTPS with a private CA: trusted only through the deployment's extra CA file.
TEST_F(DevServerApiTest, TheExtraCaFileIsTrustedForHttps)
{
    const QString storage = readyText("storage");
    auto useServer = [](const QString &url) {
        Controller::instance().customApiServer.set({{"open", true}, {"api", url}});
    };
    {
        // The client keeps a connection per host with the TLS settings it was made with, so this
        // case goes to the other name the certificate holds.
        DeploymentOverride systemCasOnly{{.signSecret = kSecret}};
        useServer(QString(storage).replace("127.0.0.1", "localhost"));
        EXPECT_THROW(run(DeskConfigApi::fetchDeskConfigAdConfig()), HttpRequestError);
        EXPECT_TRUE(consoleHas("badCertificate"));
    }
    useServer(storage);
    EXPECT_NO_THROW(run(DeskConfigApi::fetchDeskConfigAdConfig())) << console().join('\n').toStdString();
}

}  // namespace
}  // namespace zarvo::test
