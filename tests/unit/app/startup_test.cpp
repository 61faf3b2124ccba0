#include "app/startup.h"
#include "core/controller.h"
#include "core/preferences.h"
#include "test_environment.h"
#include "wait.h"

namespace zarvo {
namespace {

class StartupTest : public test::AgentTest {
protected:
    void runWith(const QVariantList &commandLine, bool system, bool listening = true)
    {
        native().answer("getWindowsCommandLineArgs", QVariant(commandLine));
        native().answer("isRunningAsSystem", QVariant(system));
        Startup startup({
            .startBridgeServer =
                [this, listening](int port) {
                    serverPorts.append(port);
                    return listening;
                },
            .startBridgeClient = [this](int port) { clientPorts.append(port); },
            .buildUserInterface = [this](std::optional<ProcessRole> role) -> QCoro::Task<> {
                uiBuiltFor.append(role);
                co_return;
            },
            .exitProcess = [this](int code) { exitCodes.append(code); },
            .bringRunningWindowForward = [this]() -> QCoro::Task<> {
                // What registration has done by the time the running window is asked forward.
                windowAskedAfterRegistrations.append(int(native().callsOf("registerService").size()));
                co_return;
            },
        });
        test::run(startup.run());
    }

    QString memoryLog() const { return Controller::instance().logList.get().join('\n'); }
    QStringList fileLines()
    {
        QStringList lines;
        for (const auto &call : native().callsOf("writeLog"))
            lines.append(call.arguments.value("str").toString());
        return lines;
    }

    QList<int> serverPorts, clientPorts, exitCodes, windowAskedAfterRegistrations;
    QList<std::optional<ProcessRole>> uiBuiltFor;
};

TEST_F(StartupTest, PlainStartRegistersTheServiceAndExitsWithoutAWindow)
{
    runWith({"/usr/bin/zarvodesk"}, false);
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_TRUE(uiBuiltFor.isEmpty());
    EXPECT_EQ(native().callsOf("registerService").size(), 1);
    EXPECT_EQ(windowAskedAfterRegistrations, QList<int>{0});  // the running window first, then registration
    const QString log = fileLines().join('\n');
    for (const char *line : {"====main=====", "registerService START", "registerService OKK", "kReleaseMode exit"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_EQ(Preferences::instance().read(CacheKey::isSystemRun), "false");
}

TEST_F(StartupTest, UiRoleConnectsTheBridgeClientAndBuildsTheWindow)
{
    runWith({"/usr/bin/zarvodesk", "--hide=1", "--wsPort=4001"}, false);
    EXPECT_EQ(clientPorts, QList<int>{4001});
    EXPECT_TRUE(serverPorts.isEmpty());
    EXPECT_EQ(uiBuiltFor, (QList<std::optional<ProcessRole>>{ProcessRole::Ui}));
    EXPECT_TRUE(windowAskedAfterRegistrations.isEmpty());  // the window is this process's own
    EXPECT_TRUE(memoryLog().contains("webSocketClientConnect OKK"));
    EXPECT_EQ(Controller::instance().args.get(), (QVariantMap{{"hide", "1"}, {"wsPort", "4001"}}));
}

TEST_F(StartupTest, UiRoleWithoutPortTriesPortMinusOne)
{
    runWith({"--hide=1"}, false);
    EXPECT_EQ(clientPorts, QList<int>{-1});
}

TEST_F(StartupTest, ServiceRoleIgnoresHideAndLaunchesTheUi)
{
    runWith({"--hide=1", "--wsPort=4002"}, true);
    EXPECT_EQ(serverPorts, QList<int>{4002});
    EXPECT_TRUE(clientPorts.isEmpty());
    EXPECT_EQ(native().callsOf("launchApp").size(), 1);
    EXPECT_TRUE(Controller::instance().isSystemRun.get());
    EXPECT_EQ(Preferences::instance().read(CacheKey::isSystemRun), "true");
    EXPECT_TRUE(memoryLog().contains("isSystemRun: true"));
}

// Whatever holds the port instead would get the UI's handshake and actions: no bridge, no UI.
TEST_F(StartupTest, ServiceRoleLaunchesNoUiWhenTheBridgeDoesNotListen)
{
    runWith({"--wsPort=4002"}, true, false);
    EXPECT_EQ(serverPorts, QList<int>{4002});
    EXPECT_TRUE(native().callsOf("launchApp").isEmpty());
    EXPECT_TRUE(
        fileLines().join('\n').contains("]: [ERROR] the bridge is not listening: the UI process is not launched"))
        << fileLines().join('\n').toStdString();
    EXPECT_EQ(uiBuiltFor, (QList<std::optional<ProcessRole>>{ProcessRole::Service}));
}

TEST_F(StartupTest, NonNumericHideFailsTheRoleStepButTheWindowStillOpens)
{
    runWith({"--hide=yes", "--wsPort=4003"}, false);
    EXPECT_TRUE(memoryLog().contains("[ERROR] isUserAdministrator catch "));
    EXPECT_TRUE(clientPorts.isEmpty() && serverPorts.isEmpty() && exitCodes.isEmpty());
    EXPECT_TRUE(native().callsOf("registerService").isEmpty());
    EXPECT_EQ(uiBuiltFor, (QList<std::optional<ProcessRole>>{std::nullopt}));
}

TEST_F(StartupTest, CommandLineIsWrittenToTheFileWithAbsentElementsAsNull)
{
    runWith({"/usr/bin/zarvodesk", QVariant(), "--hide=2"}, false);
    const QStringList lines = fileLines();
    EXPECT_TRUE(lines.contains("args[0]: /usr/bin/zarvodesk"));
    EXPECT_TRUE(lines.contains("args[1]: null"));
    EXPECT_TRUE(lines.contains("所有参数: [/usr/bin/zarvodesk, null, --hide=2]"));
    EXPECT_TRUE(memoryLog().contains(R"(["/usr/bin/zarvodesk","","--hide=2"])"));
    EXPECT_EQ(exitCodes, QList<int>{0});  // hide 2: registration
}

TEST_F(StartupTest, UnreadableCommandLineLeavesEmptyArguments)
{
    native().answer("getWindowsCommandLineArgs", FakePlatform::Failure{"denied"});
    Startup startup({
        .startBridgeServer = [](int) { return true; },
        .startBridgeClient = [](int) {},
        .buildUserInterface = [](std::optional<ProcessRole>) -> QCoro::Task<> { co_return; },
        .exitProcess = [this](int code) { exitCodes.append(code); },
    });
    test::run(startup.run());
    EXPECT_TRUE(memoryLog().contains("[ERROR] 获取命令行参数错误: denied"));
    EXPECT_EQ(exitCodes, QList<int>{0});
}

}  // namespace
}  // namespace zarvo
