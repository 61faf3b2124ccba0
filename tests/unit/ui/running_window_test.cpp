// A later start of the program reaching the running window through its socket.
#include "test_environment.h"
#include "wait.h"
#include "window/running_window.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class RunningWindowTest : public test::AgentTest {
protected:
    QString address() const { return home() + "/zarvodesk-window-test"; }
};

TEST_F(RunningWindowTest, ASecondStartBringsTheWindowForwardEvenOverAStaleSocketFile)
{
    EXPECT_FALSE(test::run(askRunningWindowForward(address())));  // nothing listens: answered at once

    // A window that ended without removing its socket leaves the file behind.
    QFile stale(address());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    RunningWindowListener listener;
    ASSERT_TRUE(listener.listen(address()));
    QSignalSpy shows(&listener, &RunningWindowListener::showRequested);
    EXPECT_TRUE(test::run(askRunningWindowForward(address())));
    EXPECT_EQ(shows.count(), 1);
    EXPECT_TRUE(test::run(askRunningWindowForward(address())));
    EXPECT_EQ(shows.count(), 2);
}

TEST_F(RunningWindowTest, AnythingButTheOneRequestIsDroppedAndASilentCallerIsLetGo)
{
    RunningWindowListener listener;
    ASSERT_TRUE(listener.listen(address()));
    QSignalSpy shows(&listener, &RunningWindowListener::showRequested);
    for (const QByteArray &request : {QByteArray("hide\n"), QByteArray("show me everything\n"), QByteArray(100, 'x')}) {
        QLocalSocket caller;
        caller.connectToServer(address());
        ASSERT_TRUE(caller.waitForConnected(1000));
        caller.write(request);
        EXPECT_TRUE(test::waitUntil([&] { return caller.state() == QLocalSocket::UnconnectedState; }))
            << request.toStdString();
    }
    QLocalSocket silent;
    silent.connectToServer(address());
    ASSERT_TRUE(silent.waitForConnected(1000));
    test::pumpEvents(50ms);
    EXPECT_EQ(silent.state(), QLocalSocket::ConnectedState);
    advance(RunningWindowListener::kAnswerLimit);
    EXPECT_TRUE(test::waitUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(shows.count(), 0);
}

TEST_F(RunningWindowTest, AWindowThatNeverAnswersIsGivenUpAfterTheLimit)
{
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(address()));
    std::optional<bool> answer;
    const auto ask = [&]() -> QCoro::Task<> { answer = co_await askRunningWindowForward(address(), 2s); };
    const QCoro::Task<> asking = ask();
    ASSERT_TRUE(test::waitUntil([&] { return mute.hasPendingConnections(); }));
    test::pumpEvents(50ms);
    EXPECT_FALSE(answer);
    advance(2s);
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
}

TEST_F(RunningWindowTest, TheAddressIsPrivateToTheUserAndNamedAfterTheDisplay)
{
    struct Case {
        const char *runtime;
        const char *display;
        QString address;
    };
    for (const Case &test : {Case{"/run/user/1000", ":1", "/run/user/1000/zarvodesk-window-_1"},
                             Case{"/run/user/1000", "localhost:10.0", "/run/user/1000/zarvodesk-window-localhost_10_0"},
                             Case{"/run/user/1000", "../../tmp/x", "/run/user/1000/zarvodesk-window-______tmp_x"},
                             Case{"", ":1", ""}, Case{"relative/dir", ":1", ""}, Case{"/run/user/1000", "", ""}}) {
        const test::ScopedEnv runtime("XDG_RUNTIME_DIR", test.runtime);
        const test::ScopedEnv display("DISPLAY", test.display);
        EXPECT_EQ(runningWindowAddress(), test.address) << test.runtime << " " << test.display;
    }
}

}  // namespace
}  // namespace zarvo
