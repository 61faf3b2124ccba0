// Another user's login becomes seat0's active session (a user switch), and the agent follows it, also
// when the X server of the login it served died; or that login's X server comes back. The second
// user's desktop is served only under an account that user holds.
#include "agent_session_fixture.h"
#include "desktop_scene.h"
#include "user_process.h"
#include "wait.h"
#include "x_pointer.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class AgentSessionSwitchTest : public test::AgentSessionTest {
protected:
    static constexpr unsigned kSecondColour = 0x00c000;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AgentSessionTest::SetUp());
        try {
            second = std::make_unique<test::UserDesktop>(2560, 800);
        } catch (const std::exception &error) {
            FAIL() << "the second desktop did not start: " << error.what();
        }
        // Two monitors: the UI process's window opens on the left one, the right one shows the colour.
        secondScene = std::make_unique<rtc::test::DesktopScene>(second->display());
        ASSERT_TRUE(secondScene->ok());
        ASSERT_TRUE(secondScene->splitIntoMonitors({QRect(0, 0, 1280, 800), QRect(1280, 0, 1280, 800)}));
        secondScene->addArea(QRect(1280, 0, 1280, 800), kSecondColour);
    }

    // A viewer `page` sees the second desktop's two monitors, the right one in its colour.
    void expectTheSecondDesktop(int page)
    {
        EXPECT_TRUE(stage.browser->waitFor(page, "zarvo.dataChannelOk && Array.isArray(zarvo.screenInfo)", 40s))
            << diagnostics(page);
        EXPECT_TRUE(screensShowing(page, 2, "1280x800")) << diagnostics(page);
        const Json right = stage.browser->eval(
            page, "return (await zarvo.takeColours())[zarvo.screenInfo.find(s => s.screenid === 1).streamid].colour;");
        EXPECT_LT(rtc::test::colourDistance(rtc::test::colourOf(toQString(right)), kSecondColour), 60) << right.dump();
    }

    bool deviceInItsRoom(const QString &code)
    {
        const Json view = stage.devserver.adminView();
        for (const Json &device : view.at("devices")) {
            if (device.value("uuid", "") == toStd(code))
                return true;
        }
        return false;
    }

    // The second login becomes the active one: the viewer of the first loses its session, the UI moves,
    // and a new viewer sees the second desktop's two monitors. Answers that viewer's page.
    int switchToTheSecondLogin(int viewerBefore)
    {
        const int handOvers = accountHandOvers();
        logIn(*second, "c2");
        EXPECT_TRUE(sessionOver(viewerBefore)) << diagnostics(viewerBefore);
        EXPECT_TRUE(test::waitUntil([&] { return soleUiProcessOn(*second) != 0; }, 20s))
            << uiProcessesSeen() << device->output().right(5000).toStdString();
        // The new UI process hands over the same account again: the device stays in its room.
        EXPECT_TRUE(test::waitUntil([&] { return accountHandOvers() > handOvers; }, 30s))
            << device->output().right(5000).toStdString();

        const int after = openViewer("screens=0,1");
        expectTheSecondDesktop(after);
        return after;
    }

    std::unique_ptr<test::UserDesktop> second;
    std::unique_ptr<rtc::test::DesktopScene> secondScene;
};

TEST_F(AgentSessionSwitchTest, TheUiCaptureAndInputMoveToTheNewlyActiveLogin)
{
    const test::UserDesktop &first = *stage.userDesktop;
    ASSERT_TRUE(test::waitUntil([&] { return soleUiProcessOn(first) != 0; }, 20s)) << uiProcessesSeen();
    const int before = openViewer("screens=0");
    ASSERT_TRUE(stage.browser->waitFor(before, "zarvo.dataChannelOk", 40s)) << diagnostics(before);

    const int after = switchToTheSecondLogin(before);
    ASSERT_FALSE(HasFailure());

    stage.browser->eval(after, "return zarvo.moveTo(1, 320 / 1280, 400 / 800);");
    const QPoint wanted(1280 + 320, 400);
    EXPECT_TRUE(test::waitUntil([&] {
        return (test::pointerPosition(second->display()) - wanted).manhattanLength() <= 1;
    })) << test::pointerPosition(second->display()).x()
        << "," << test::pointerPosition(second->display()).y();
}

// The second user keeps no account: the first user's code and password no longer reach any desktop, and
// the device is back once that user logs in with an account of their own (from a terminal).
TEST_F(AgentSessionSwitchTest, TheSecondDesktopIsServedOnlyUnderItsOwnUsersAccount)
{
    const QString code = QString::fromLatin1(MediaStage::kDeviceCode);
    ASSERT_TRUE(test::waitUntil([&] { return soleUiProcessOn(*stage.userDesktop) != 0; }, 20s)) << uiProcessesSeen();
    const int before = openViewer("screens=0");
    ASSERT_TRUE(stage.browser->waitFor(before, "zarvo.dataChannelOk", 40s)) << diagnostics(before);

    activateLogin(*second, "c2");
    EXPECT_TRUE(sessionOver(before)) << diagnostics(before);
    ASSERT_TRUE(test::waitUntil([&] { return device->output().contains("signalling is left"); }, 20s))
        << device->output().right(5000).toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !deviceInItsRoom(code); })) << stage.devserver.adminView().dump();
    EXPECT_TRUE(test::waitUntil([&] { return soleUiProcessOn(*second) != 0; }, 20s)) << uiProcessesSeen();

    const int firstAccount = openViewer("screens=0");
    EXPECT_TRUE(stage.browser->waitFor(firstAccount, "zarvo.status === 'refused' && zarvo.error === '设备不在线'"))
        << diagnostics(firstAccount);

    const QString ownCode = QStringLiteral("EF56GH78");
    const QString ownPassword = QStringLiteral("pass5678");
    stage.devserver.createAccount(ownCode, ownPassword);
    QProcessEnvironment terminal = second->environment();
    terminal.insert("ZARVODESK_API_BASE_URL", stage.devserver.apiUrl());
    terminal.insert("ZARVODESK_SIGN_SECRET", MediaStage::kSigningSecret);
    terminal.insert("ZARVODESK_PAYLOAD_KEY", MediaStage::kPayloadKey);
    test::outputAsUser(second->user(), terminal, ZARVO_CTL_EXECUTABLE, {"account", "login", ownCode, ownPassword});
    ASSERT_TRUE(test::waitUntil([&] { return deviceInItsRoom(ownCode); }, 30s))
        << device->output().right(5000).toStdString();

    expectTheSecondDesktop(openViewerFor(ownCode, ownPassword, "screens=0,1"));
    const int firstAgain = openViewer("screens=0");
    EXPECT_TRUE(stage.browser->waitFor(firstAgain, "zarvo.status === 'refused'")) << diagnostics(firstAgain);
    EXPECT_FALSE(deviceInItsRoom(code));
}

// The served login's X server dies under a viewer: the service lives on, says why, and serves the next
// login that becomes active.
TEST_F(AgentSessionSwitchTest, TheServiceOutlivesAKilledXServerAndServesTheNextActiveLogin)
{
    ASSERT_TRUE(test::waitUntil([&] { return soleUiProcessOn(*stage.userDesktop) != 0; }, 20s)) << uiProcessesSeen();
    const int before = openViewer("screens=0");
    ASSERT_TRUE(screensShowing(before, 1, "960x1080")) << diagnostics(before);

    stage.userDesktop->killDisplay();
    ASSERT_TRUE(
        test::waitUntil([&] { return device->countInOutput(QStringLiteral("capture error --- screen")) > 0; }, 10s))
        << device->output().right(5000).toStdString();
    EXPECT_TRUE(device->service().running());

    switchToTheSecondLogin(before);
    EXPECT_TRUE(device->service().running());
}

// The served login's X server dies under a viewer and is started again on the same display, as a
// display manager restarts a crashed one: the UI process comes back on it and a new viewer sees it.
using AgentDisplayRestartTest = test::AgentSessionTest;

TEST_F(AgentDisplayRestartTest, TheSameLoginsRestartedXServerIsServedAgain)
{
    test::UserDesktop &desktop = *stage.userDesktop;
    qint64 crashedUi = 0;
    ASSERT_TRUE(test::waitUntil([&] { return (crashedUi = soleUiProcessOn(desktop)) != 0; }, 20s)) << uiProcessesSeen();
    const int before = openViewer("screens=0");
    ASSERT_TRUE(screensShowing(before, 1, "960x1080")) << diagnostics(before);

    desktop.killDisplay();
    ASSERT_TRUE(
        test::waitUntil([&] { return device->countInOutput(QStringLiteral("capture error --- screen")) > 0; }, 10s))
        << device->output().right(5000).toStdString();
    ASSERT_TRUE(desktop.restartDisplay());
    stage.browser->close(before);

    // The relaunch pause doubles while the UI keeps dying, up to 30 s.
    EXPECT_TRUE(anotherUiProcessOn(desktop, crashedUi, 40s))
        << uiProcessesSeen() << device->output().right(5000).toStdString();
    // The new server has one monitor, the whole screen.
    const int after = openViewer("screens=0");
    EXPECT_TRUE(screensShowing(after, 1, "1920x1080")) << diagnostics(after);
    EXPECT_TRUE(device->service().running());
}

}  // namespace
}  // namespace zarvo
