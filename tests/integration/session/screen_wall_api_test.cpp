// The screen wall against a scripted API server: the configuration fetched, pictures by "cdn" (the
// credential lock, the failure texts, the report) and by "http". Time is the manual clock's; the server
// answers at once.
#include "core/controller.h"
#include "deployment_override.h"
#include "devserver_process.h"
#include "local_http_server.h"
#include "session/screen_wall.h"
#include "session/screen_wall_control.h"
#include "session/screen_wall_publisher.h"
#include "session/session_context.h"
#include "session/udp_channel.h"
#include "test_environment.h"
#include "wait.h"

#include <QRegularExpression>

namespace zarvo::test {
namespace {

using namespace std::chrono_literals;

constexpr char kStsPath[] = "/tencentcloud_cos/screenwall_sts";
constexpr char kReportPath[] = "/screen_wall/set_img";
constexpr char kConfigPath[] = "/screen_wall/config";

// The failure text of an upload, "" when it succeeded.
QString failureOf(QCoro::Task<> upload)
{
    try {
        run(std::move(upload));
    } catch (const UploadFailure &failure) {
        return QString::fromUtf8(failure.what());
    }
    return {};
}

class ScreenWallApiTest : public AgentTest {
protected:
    ScreenWallApiTest()
    {
        store().apiServer.set({{"api", api.url()}});
        store().deskUserUuid.set("AB12CD34");
        store().deskUserPassword.set("pass1234");
        store().screenWallSetimg.set("cdn");
    }

    Controller &store() { return Controller::instance(); }
    void publish(const QByteArray &bytes) { run(publisher.handleSceenWallImg(ScreenWallPicture::fromWebp(bytes))); }
    QList<RecordedRequest> requestsFor(const char *path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : api.requests()) {
            if (request.path() == path)
                found.append(request);
        }
        return found;
    }
    void grant(const Json &data)
    {
        api.answerPath(kStsPath, 200, QByteArray::fromStdString(Json{{"code", 200}, {"data", data}}.dump()));
    }

    std::unique_ptr<DeploymentOverride> deployment = std::make_unique<DeploymentOverride>(DeploymentOverride::Values{
        .signSecret = QStringLiteral("c2NyZWVuLXdhbGwtdXBsb2FkLXRlc3Qtc2VjcmV0IQ=="), .imageCdnHost = "img.test"});
    LocalHttpServer api;
    SessionContext context{store()};
    UdpChannel udp{store(), {}};
    ScreenWallPublisher publisher{context, udp};
    ScreenWallControl control{context.view};
    ScreenWall wall{context, control};
};

TEST_F(ScreenWallApiTest, TheFetchedConfigurationIsAppliedAndARefusalTurnsTheWallOff)
{
    store().isSystemRun.set(true);
    api.answerPath(kConfigPath, 200, R"({"code":200,"data":{"setimg":"udp","delay":500,"scale":"20"}})");
    control.startHandleScreenWallConfig();
    run(wall.handleFetchScreenWallConfig());
    ASSERT_EQ(requestsFor(kConfigPath).size(), 1);
    EXPECT_EQ(requestsFor(kConfigPath).first().query(), (QList<QPair<QString, QString>>{{"uuid", "AB12CD34"}}));
    EXPECT_EQ(store().screenWallSetimg.get(), "udp");
    EXPECT_EQ(store().screenWallDelay.get(), 500);
    EXPECT_EQ(store().screenWallScale.get(), 10);
    advance(300ms);
    EXPECT_TRUE(wall.capturing());

    api.answerPath(kConfigPath, 200, R"({"code":404,"data":null,"msg":"unknown device code"})");
    run(wall.handleFetchScreenWallConfig());
    EXPECT_EQ(store().screenWallSetimg.get(), "none");
    EXPECT_FALSE(control.screenWallActive());
    EXPECT_FALSE(wall.capturing());
}

TEST_F(ScreenWallApiTest, AFetchWithoutAnAnswerChangesNothing)
{
    store().isSystemRun.set(true);
    store().apiServer.set({{"api", QStringLiteral("http://127.0.0.1:1")}});
    control.startHandleScreenWallConfig();
    wall.handleScreenWallConfigData({{"setimg", "http"}});
    advance(300ms);
    run(wall.handleFetchScreenWallConfig());
    EXPECT_TRUE(consoleHas("handleFetchScreenWallConfig"));
    EXPECT_EQ(store().screenWallSetimg.get(), "http");
    EXPECT_TRUE(control.screenWallActive());
    EXPECT_TRUE(wall.capturing());
}

TEST_F(ScreenWallApiTest, ARefusedCredentialRequestStopsUploadsAndReportsFor60Seconds)
{
    api.answerPath(kStsPath, 200, R"({"code":403,"data":null,"msg":"wrong password"})");
    publish("RIFF1");
    ASSERT_EQ(requestsFor(kStsPath).size(), 1);
    EXPECT_TRUE(consoleHas("getStsDirectSign fail"));
    EXPECT_TRUE(publisher.upload().cosStsLock());
    ScreenWallUpload upload(store());
    EXPECT_EQ(failureOf(upload.upload("RIFF", "screenwall/AB12CD34/x.jpg")), "getStsDirectSign fail");
    EXPECT_EQ(failureOf(upload.upload("RIFF", "screenwall/AB12CD34/y.jpg")), "getTencentcloudCosStsLock");

    advance(59s);
    publish("RIFF2");
    publish(QByteArray());
    EXPECT_EQ(api.requests().size(), 2) << "neither asked nor reported within the minute";

    advance(1s);
    EXPECT_FALSE(publisher.upload().cosStsLock());
    publish("RIFF3");
    EXPECT_EQ(requestsFor(kStsPath).size(), 3);
    EXPECT_TRUE(requestsFor(kReportPath).isEmpty());

    // A request that gets no answer at all locks the same way.
    advance(60s);
    store().apiServer.set({{"api", QStringLiteral("http://127.0.0.1:1")}});
    publish("RIFF4");
    EXPECT_TRUE(publisher.upload().cosStsLock());
}

TEST_F(ScreenWallApiTest, TheCredentialsAreAskedForTheObjectKeyOfThisMoment)
{
    api.answerPath(kStsPath, 200, R"({"code":403,"data":null,"msg":"no"})");
    const QString day = QDateTime::fromMSecsSinceEpoch(clock().nowMs()).toString("yyyy/MM/dd/hh-mm-ss");
    publish("RIFF");
    ASSERT_EQ(requestsFor(kStsPath).size(), 1);
    QMap<QString, QString> query;
    for (const auto &[name, value] : requestsFor(kStsPath).first().query())
        query.insert(name, value);
    EXPECT_EQ(query.value("uuid"), "AB12CD34");
    EXPECT_EQ(query.value("password"), "pass1234");
    EXPECT_EQ(query.value("prefix"), "zarvo-desk/img/");
    const QRegularExpression key("^zarvo-desk/img/screenwall/AB12CD34/" + QRegularExpression::escape(day) +
                                 "-[A-Za-z0-9]{8}\\.jpg$");
    EXPECT_TRUE(key.match(query.value("key")).hasMatch()) << query.value("key").toStdString();
    EXPECT_EQ(screenWallPictureAddress("screenwall/A/x.jpg"), "https://img.test/zarvo-desk/img/screenwall/A/x.jpg");
}

TEST_F(ScreenWallApiTest, UnusableCredentialsOrAFailedPutReportNothing)
{
    const struct {
        Json data;
        const char *failure;
    } cases[] = {
        {Json(), "directTransferData is empty"},
        {Json::object(), "directTransferData is empty"},
        {Json{{"cosHost", "h"}, {"cosKey", "k"}, {"authorization", "a"}}, "directTransferData params is empty"},
        {Json{{"cosHost", "h"}, {"cosKey", "k"}, {"authorization", "a"}, {"securityToken", ""}},
         "directTransferData params is empty"},
        {Json{{"cosHost", "127.0.0.1:1"}, {"cosKey", "k.jpg"}, {"authorization", "a"}, {"securityToken", "t"}},
         "上传失败 ConnectionRefusedError"},
    };
    for (const auto &c : cases) {
        grant(c.data);
        publish("RIFF");
        EXPECT_TRUE(consoleHas(c.failure)) << c.failure;
        EXPECT_FALSE(publisher.upload().cosStsLock()) << c.failure;
    }
    EXPECT_EQ(requestsFor(kStsPath).size(), std::size(cases));
    EXPECT_TRUE(requestsFor(kReportPath).isEmpty());
}

TEST_F(ScreenWallApiTest, AnEmptyPictureReportsAnEmptyAddressWithoutUploading)
{
    publish(QByteArray());
    ASSERT_EQ(api.requests().size(), 1);
    EXPECT_EQ(api.requests().first().path(), kReportPath);
    EXPECT_EQ(api.requests().first().body, R"({"uuid":"AB12CD34","password":"pass1234","base64":"","url":""})");
}

TEST_F(ScreenWallApiTest, APutTheStorageRefusesIsNotReported)
{
    DevserverProcess storage;
    storage.start();
    ASSERT_TRUE(storage.running());
    deployment.reset();
    deployment = std::make_unique<DeploymentOverride>(DeploymentOverride::Values{
        .signSecret = QStringLiteral("c2NyZWVuLXdhbGwtdXBsb2FkLXRlc3Qtc2VjcmV0IQ=="), .extraCaFile = storage.caFile()});
    // Credentials the storage never handed out.
    grant(Json{{"cosHost", toStd(storage.cdnHost())},
               {"cosKey", "zarvo-desk/img/screenwall/AB12CD34/x.jpg"},
               {"authorization", "q-sign-algorithm=sha1"},
               {"securityToken", "made-up"}});
    publish("RIFF");
    EXPECT_TRUE(consoleHas("上传失败,状态码错误"));
    EXPECT_TRUE(consoleHas("上传失败 Forbidden"));
    EXPECT_TRUE(requestsFor(kReportPath).isEmpty());
}

TEST_F(ScreenWallApiTest, HttpReportsThePictureItself)
{
    store().screenWallSetimg.set("http");
    publish("\x01\x02");
    ASSERT_TRUE(api.waitForRequests(1));
    EXPECT_EQ(api.requests().first().path(), kReportPath);
    EXPECT_EQ(api.requests().first().body,
              R"({"uuid":"AB12CD34","password":"pass1234","base64":"data:image/webp;base64,AQI=","url":""})");
}

}  // namespace
}  // namespace zarvo::test
