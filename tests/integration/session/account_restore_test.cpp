// The UI process restoring the stored account, against the real local service.
#include "core/controller.h"
#include "core/preferences.h"
#include "session_fixture.h"
#include "wait.h"

#include <QSignalSpy>

namespace zarvo::test {
namespace {

using namespace std::chrono_literals;

class AccountRestoreTest : public SessionFixture {};

TEST_F(AccountRestoreTest, NoStoredAccountAsksForTheAccountDialog)
{
    startDevserver();
    ConnectState &connectState = makeConnectState(false);
    QSignalSpy dialog(&connectState.view(), &SessionView::accountDialogRequested);
    run(connectState.init());
    EXPECT_EQ(dialog.size(), 1);
    EXPECT_TRUE(memoryLog().contains("handleShowAccount"));
}

TEST_F(AccountRestoreTest, ARefusedAccountIsFlaggedOnceAndNotRetried)
{
    startDevserver();
    devserver.createAccount(kDevice, kPassword);
    storeAccount(kDevice, "wrongpw1");
    ConnectState &connectState = makeConnectState(false);
    QSignalSpy toasts(&connectState.view(), &SessionView::toastRequested);
    run(connectState.init());
    EXPECT_TRUE(Controller::instance().verifyAccountErr.get());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), "验证失败，请重新登录！");
    pumpEvents(2500ms);
    EXPECT_EQ(consoleCount("==== Response /desk_user/login ===="), 1);
}

TEST_F(AccountRestoreTest, AValidAccountGoesToTheServiceAndIsRecordedOncePerDay)
{
    startDevserver();
    devserver.createAccount(kDevice, kPassword);
    storeAccount(kDevice, kPassword);
    ConnectState &connectState = makeConnectState(false);
    run(connectState.init());
    EXPECT_FALSE(Controller::instance().verifyAccountErr.get());
    EXPECT_EQ(connectState.context().roomId, kDevice);
    // Refused here (this is the UI), but it shows the account handed to the service, password masked.
    EXPECT_TRUE(memoryLog().contains(
        R"(webSocketClientSend:{"type":"handleInitWs","data":"{\"roomId\":\"AB12CD34\",\"deskUserUuid\":\"AB12CD34\",\"deskUserPassword\":\"******\"}")"));

    // The first record of the installation carries the device information; a second the same day
    // sends nothing; a later day sends one without it.
    run(connectState.account().handleLoginRecord());
    run(Preferences::instance().write(CacheKey::todaylock, "2000-01-01"));
    run(connectState.account().handleLoginRecord());
    const Json records = devserver.adminView().at("loginRecords").at("recent");
    ASSERT_EQ(records.size(), 2u) << records.dump();
    EXPECT_TRUE(records.at(1).contains("userAgent")) << records.dump();
    EXPECT_FALSE(records.at(0).contains("userAgent"));
}

TEST_F(AccountRestoreTest, AnUnreachableApiIsRetriedEverySecondUntilItIsUp)
{
    // The account exists before the API comes up: a retry landing between the start and the account's
    // creation would be a refusal, which is rightly never retried.
    startDevserver();
    devserver.createAccount(kDevice, kPassword);
    const quint16 port = devserver.apiPort();
    devserver.stop();
    storeAccount(kDevice, kPassword);
    ConnectState &connectState = makeConnectState(false);
    run(connectState.init());
    ASSERT_TRUE(waitUntil([&] { return consoleCount("handleUserCache捕获错误") >= 2; }, 10s));
    startDevserver(port);
    ASSERT_TRUE(waitUntil([&] { return connectState.context().roomId == kDevice; }, 10s));
    EXPECT_FALSE(Controller::instance().verifyAccountErr.get());
}

}  // namespace
}  // namespace zarvo::test
