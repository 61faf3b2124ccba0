#include "api_test_fixture.h"
#include "free_port.h"

#include "core/controller.h"
#include "net/desk_config_api.h"
#include "net/http_request.h"
#include "net/http_transport.h"
#include "net/screen_wall_api.h"
#include "net/tencentcloud_cos_api.h"
#include "net/user_api.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace zarvo::test {
namespace {

class HttpRequestTest : public ApiTest {};

TEST_F(HttpRequestTest, TheCustomServerIsUsedExactlyWhenItIsOpen)
{
    LocalHttpServer custom;
    struct Case {
        bool open;
        bool useCustomApi;
        QString customApi;
        bool expectCustom;
    };
    const Case cases[] = {
        {true, false, custom.url(), true},
        {true, true, custom.url() + "/", true},  // a trailing slash is not doubled
        {false, true, custom.url(), false},
        {false, false, custom.url(), false},
    };
    int regularCount = 0;
    int customCount = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("open=%1 useCustomApi=%2").arg(c.open).arg(c.useCustomApi).toStdString());
        Controller::instance().useCustomApi.set(c.useCustomApi);
        Controller::instance().customApiServer.set({{"open", c.open}, {"api", c.customApi}});
        EXPECT_EQ(failureOf(UserApi::fetchDeskUserLogin("AB12CD34", "pass1234")), "completed");
        (c.expectCustom ? customCount : regularCount) += 1;
        ASSERT_EQ(custom.requests().size(), customCount);
        ASSERT_EQ(server.requests().size(), regularCount);
        const RecordedRequest &request = (c.expectCustom ? custom : server).requests().last();
        EXPECT_EQ(request.target, "/desk_user/login");
    }
}

TEST_F(HttpRequestTest, APostCarriesIdentificationAndASignatureOverItsBody)
{
    Controller::instance().packageInfo.set({{"version", "1.2.3"}});
    EXPECT_EQ(failureOf(UserApi::fetchDeskUserLogin("AB12CD34", "pass1234")), "completed");
    EXPECT_EQ(failureOf(UserApi::fetchDeskUserLogin("AB12CD34", "pass1234")), "completed");
    ASSERT_EQ(server.requests().size(), 2);
    const RecordedRequest &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, R"({"uuid":"AB12CD34","password":"pass1234"})");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("X-Zarvo-Env"), "windows");
    EXPECT_EQ(request.header("X-Zarvo-App"), "zarvo_desk");
    EXPECT_EQ(request.header("X-Zarvo-Appver"), "1.2.3");
    EXPECT_LT(std::abs(request.header("X-Zarvo-Timestamp").toLongLong() - QDateTime::currentMSecsSinceEpoch()), 60000);
    EXPECT_TRUE(
        QRegularExpression("^[A-Za-z0-9]{16}$").match(QString::fromLatin1(request.header("X-Zarvo-Nonce"))).hasMatch());
    EXPECT_NE(request.header("X-Zarvo-Nonce"), server.requests().last().header("X-Zarvo-Nonce"));
    EXPECT_EQ(request.header("X-Zarvo-Sign"), expectedSign(request));
    EXPECT_TRUE(printed("==== Response /desk_user/login ===="));
}

TEST_F(HttpRequestTest, AGetIsSignedOverAnEmptyBodyWithItsParametersInTheUrlOnly)
{
    EXPECT_EQ(failureOf(ScreenWallApi::fetchScreenWallConfig("AB12CD34")), "completed");
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest &request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/screen_wall/config?uuid=AB12CD34");
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_FALSE(request.hasHeader("Content-Type"));
    EXPECT_EQ(request.header("X-Zarvo-Sign"), expectedSign(request));  // over {"secretKey": …} alone
}

TEST_F(HttpRequestTest, TheUnsignedPathCarriesAnEmptySignatureWithTimestampAndNonce)
{
    EXPECT_EQ(failureOf(ScreenWallApi::fetchScreenWallSetImg("AB12CD34", "pass1234", "", "")), "completed");
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest &request = server.requests().first();
    EXPECT_TRUE(request.hasHeader("X-Zarvo-Sign"));
    EXPECT_EQ(request.header("X-Zarvo-Sign"), "");
    EXPECT_FALSE(request.header("X-Zarvo-Timestamp").isEmpty());
    EXPECT_EQ(request.header("X-Zarvo-Nonce").size(), 16);
}

TEST_F(HttpRequestTest, AnHttpErrorStatusWithABodyCompletesWithThatBody)
{
    server.answerWith(500, R"({"code":500,"data":null,"msg":"服务器错误"})");
    const Json answer = run(UserApi::fetchDeskUserLogin("AB12CD34", "pass1234"));
    EXPECT_EQ(answer.dump(), Json::parse(R"({"code":500,"data":null,"msg":"服务器错误"})").dump());
    EXPECT_TRUE(printed("==== Error /desk_user/login ===="));
    EXPECT_TRUE(printed("其他网络错误"));
    EXPECT_TRUE(printed("HTTP 500"));
    EXPECT_FALSE(printed("Request Error: "));
}

TEST_F(HttpRequestTest, AnswersThatAreNotJsonComeBackAsText)
{
    server.answerWith(200, "plain words");
    EXPECT_EQ(run(UserApi::fetchDeskUserLogin("AB12CD34", "pass1234")), Json("plain words"));
    server.answerWith(404, "");
    EXPECT_TRUE(run(UserApi::fetchDeskUserLogin("AB12CD34", "pass1234")).is_null());
}

TEST_F(HttpRequestTest, AnOversizedAnswerIsCutOff)
{
    server.answerWith(200, QByteArray(kMaxResponseBytes + 1024, 'a'));
    EXPECT_EQ(failureOf(UserApi::fetchDeskUserLogin("AB12CD34", "pass1234")), "网络连接错误");
    EXPECT_TRUE(printed("the answer is larger than the limit"));
}

TEST_F(HttpRequestTest, NoServerOrNoUsableAddressFailsWithAConnectionError)
{
    struct Case {
        QString baseUrl;
        const char *printedClass;
    };
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:%1").arg(freeTcpPort()), "网络连接错误"},
        {QStringLiteral("not a url"), "其他网络错误"},
        {QStringLiteral("ftp://127.0.0.1/"), "其他网络错误"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.baseUrl.toStdString());
        useApiServer(c.baseUrl);
        EXPECT_EQ(failureOf(UserApi::fetchDeskUserLogin("AB12CD34", "pass1234")), "网络连接错误");
        EXPECT_TRUE(printed(QString::fromUtf8(c.printedClass)));
        EXPECT_TRUE(printed("Request Error: 网络连接错误"));
    }
}

TEST_F(HttpRequestTest, AMissingSigningSecretFailsBeforeAnythingIsSent)
{
    DeploymentOverride noSecret{{}};
    EXPECT_EQ(failureOf(UserApi::fetchDeskUserLogin("AB12CD34", "pass1234")),
              "the request-signing secret is not configured");
    EXPECT_TRUE(printed("Request Error: the request-signing secret is not configured"));
    EXPECT_TRUE(server.requests().isEmpty());
    // The unsigned path needs no secret.
    EXPECT_EQ(failureOf(ScreenWallApi::fetchScreenWallSetImg("AB12CD34", "pass1234", "", "")), "completed");
}

TEST_F(HttpRequestTest, NoLineShowsAPasswordOrTheSecret)
{
    server.answerWith(500, R"({"code":500,"msg":"echo","data":{"password":"pass1234","credential":"turn-secret"}})");
    run(UserApi::fetchDeskUserUpdateByUuid("AB12CD34", "pass1234", "newpass1"));
    run(TencentcloudCosApi::getTencentcloudCosSts("AB12CD34", "pass1234", "screenwall/1.webp"));  // in the URL
    useApiServer(QStringLiteral("http://127.0.0.1:%1").arg(freeTcpPort()));
    EXPECT_EQ(failureOf(DeskConfigApi::fetchDeskConfigRtcConfig("AB12CD34", "pass1234")), "网络连接错误");
    ASSERT_FALSE(console().isEmpty());
    for (const QString &line : console()) {
        EXPECT_FALSE(line.contains("pass1234")) << line.toStdString();
        EXPECT_FALSE(line.contains("turn-secret")) << line.toStdString();
        EXPECT_FALSE(line.contains(kTestSignSecret)) << line.toStdString();
    }
}

// A server that takes the request and never answers: the advertisement configuration gives up after
// 3 s, everything else after 5 s. Real seconds: the limits are the network client's own.
TEST_F(HttpRequestTest, ASilentServerTimesOutAfterTheRequestsOwnLimit)
{
    server.neverAnswer();
    struct Case {
        const char *name;
        std::function<QCoro::Task<Json>()> request;
        qint64 limitMs;
    };
    const Case cases[] = {
        {"advertisement configuration", [] { return DeskConfigApi::fetchDeskConfigAdConfig(); }, 3000},
        {"login", [] { return UserApi::fetchDeskUserLogin("AB12CD34", "pass1234"); }, 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(failureOf(c.request()), "网络超时错误");
        EXPECT_GE(elapsed.elapsed(), c.limitMs - 50);
        EXPECT_LT(elapsed.elapsed(), c.limitMs + 1500);
        EXPECT_TRUE(printed("receiveTimeout"));
        EXPECT_TRUE(printed("Request Error: 网络超时错误"));
    }
}

}  // namespace
}  // namespace zarvo::test
