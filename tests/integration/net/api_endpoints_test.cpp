#include "api_test_fixture.h"

#include "net/burying_point_api.h"
#include "net/desk_config_api.h"
#include "net/desk_version_api.h"
#include "net/global_msg_global_api.h"
#include "net/login_record_api.h"
#include "net/screen_wall_api.h"
#include "net/tencentcloud_cos_api.h"
#include "net/user_api.h"
#include "net/ws_api.h"

#include <functional>

namespace zarvo::test {
namespace {

using Query = QList<QPair<QString, QString>>;

struct Endpoint {
    const char *name;
    std::function<QCoro::Task<Json>()> call;
    QByteArray method;
    QByteArray path;
    Query query;
    QByteArray body;  // the exact JSON text sent; empty for none
    bool signedRequest = true;
};

class ApiEndpointsTest : public ApiTest {};

TEST_F(ApiEndpointsTest, EachSendsItsMethodPathAndParameters)
{
    const Endpoint endpoints[] = {
        {"fetchDeskConfigAdConfig",
         [] { return DeskConfigApi::fetchDeskConfigAdConfig(); },
         "GET",
         "/desk_config/ad_config",
         {{"field_a", "pc"}},
         ""},
        {"fetchDeskConfigRtcConfig",
         [] { return DeskConfigApi::fetchDeskConfigRtcConfig("AB12CD34", "pass1234"); },
         "POST",
         "/desk_config/rtc_config",
         {},
         R"({"uuid":"AB12CD34","password":"pass1234"})"},
        {"fetchScreenWallConfig",
         [] { return ScreenWallApi::fetchScreenWallConfig("AB12CD34"); },
         "GET",
         "/screen_wall/config",
         {{"uuid", "AB12CD34"}},
         ""},
        {"fetchScreenWallSetImg",
         [] { return ScreenWallApi::fetchScreenWallSetImg("AB12CD34", "pass1234", "data:image/webp;base64,AAAA", ""); },
         "POST",
         "/screen_wall/set_img",
         {},
         R"({"uuid":"AB12CD34","password":"pass1234","base64":"data:image/webp;base64,AAAA","url":""})",
         false},
        {"getTencentcloudCosSts",
         [] { return TencentcloudCosApi::getTencentcloudCosSts("AB12CD34", "p+s&=/ é", "screenwall/AB12CD34/1.webp"); },
         "GET",
         "/tencentcloud_cos/screenwall_sts",
         {{"uuid", "AB12CD34"},
          {"password", "p+s&=/ é"},
          {"prefix", "zarvo-desk/img/"},
          {"key", "zarvo-desk/img/screenwall/AB12CD34/1.webp"}},
         ""},
        {"fetchDeskUserLogin",
         [] { return UserApi::fetchDeskUserLogin("AB12CD34", "pass1234"); },
         "POST",
         "/desk_user/login",
         {},
         R"({"uuid":"AB12CD34","password":"pass1234"})"},
        {"fetchDeskUserRegister",
         [] { return UserApi::fetchDeskUserRegister("AB12CD34", "pass1234"); },
         "POST",
         "/desk_user/register",
         {},
         R"({"uuid":"AB12CD34","password":"pass1234"})"},
        {"fetchDeskUserUpdateByUuid",
         [] { return UserApi::fetchDeskUserUpdateByUuid("AB12CD34", "pass1234", "newpass1"); },
         "PUT",
         "/desk_user/update_by_uuid",
         {},
         R"({"uuid":"AB12CD34","password":"pass1234","new_password":"newpass1"})"},
        {"fetchLoginRecordCreate (first record)",
         [] {
             return LoginRecordApi::fetchLoginRecordCreate({"AB12CD34", "Linux", "Acme", "X1", R"({"a":1})"});
         },
         "POST",
         "/login_record/create",
         {},
         R"({"uuid":"AB12CD34","system":"Linux","brand":"Acme","model":"X1","user_agent":"{\"a\":1}"})"},
        {"fetchLoginRecordCreate (later record)",
         [] {
             return LoginRecordApi::fetchLoginRecordCreate({"AB12CD34", "Linux", "Acme", "X1", std::nullopt});
         },
         "POST",
         "/login_record/create",
         {},
         R"({"uuid":"AB12CD34","system":"Linux","brand":"Acme","model":"X1"})"},
        {"fetchWsKeepAlive",
         [] { return WsApi::fetchWsKeepAlive("AB12CD34", "sock-1"); },
         "POST",
         "/ws/keep_alive",
         {},
         R"({"deskUserUuid":"AB12CD34","roomId":"AB12CD34","socketId":"sock-1"})"},
        {"fetchWsSendMsg",
         [] {
             return WsApi::fetchWsSendMsg("sock-1", "peer-2", Json{{"type", "t"}, {"code", 0}});
         },
         "POST",
         "/ws/send_msg",
         {},
         R"({"msgType":"message","sender":"sock-1","receiver":"peer-2","data":{"type":"t","code":0}})"},
        {"fetchWsBreakRemote",
         [] { return WsApi::fetchWsBreakRemote("CTRL0001", "peer-2"); },
         "POST",
         "/ws/user_break_remote",
         {},
         R"({"uuid":"CTRL0001","sender":"peer-2","breakMsg":""})"},
        {"fetchGlobalMsgGlobal",
         [] { return GlobalMsgGlobalApi::fetchGlobalMsgGlobal(); },
         "GET",
         "/global_msg/global",
         {{"orderName", "priority"}, {"orderBy", "desc"}, {"show", "0"}},
         ""},
        {"fetchDeskVersionCheck",
         [] { return DeskVersionApi::fetchDeskVersionCheck("1.0.0"); },
         "GET",
         "/desk_version/check",
         {{"version", "1.0.0"}, {"type", "pellimVersionConfig"}},
         ""},
        {"fetchBuryingPointCreate",
         [] { return BuryingPointApi::fetchBuryingPointCreate("AB12CD34", 7, "ad-fullscreen", ""); },
         "POST",
         "/burying_point/create",
         {},
         R"({"type":"ad-click","uuid":"AB12CD34","field_a":7,"field_b":"ad-fullscreen","field_c":""})"},
    };
    for (const Endpoint &endpoint : endpoints) {
        SCOPED_TRACE(endpoint.name);
        const qsizetype before = server.requests().size();
        const Json answer = run(endpoint.call());
        EXPECT_EQ(answer.value("code", 0), 200);
        ASSERT_EQ(server.requests().size(), before + 1);
        const RecordedRequest &request = server.requests().last();
        EXPECT_EQ(request.method, endpoint.method);
        EXPECT_EQ(request.path(), endpoint.path);
        EXPECT_EQ(request.query(), endpoint.query);
        EXPECT_EQ(request.body, endpoint.body);
        EXPECT_EQ(request.header("X-Zarvo-Sign"), endpoint.signedRequest ? expectedSign(request) : QByteArray());
    }
}

}  // namespace
}  // namespace zarvo::test
