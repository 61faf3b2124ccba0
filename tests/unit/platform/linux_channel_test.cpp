#include "platform/linux/linux_desktop_channel.h"
#include "platform/linux/service_identity.h"
#include "platform/linux/systemd_service.h"
#include "test_environment.h"
#include "wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace zarvo {
namespace {

class LinuxChannelTest : public test::AgentTest {
protected:
    LinuxDesktopChannel channel;
};

TEST_F(LinuxChannelTest, CommandLineIsThisProcesssArguments)
{
    const auto arguments = test::run(channel.getWindowsCommandLineArgs());
    ASSERT_FALSE(arguments.isEmpty());
    EXPECT_EQ(arguments.first(), QCoreApplication::arguments().first());
}

TEST_F(LinuxChannelTest, ServiceRoleFollowsTheServiceManagerMarker)
{
    {
        test::ScopedEnv marker("ZARVODESK_SERVICE_MANAGER", "1");
        EXPECT_TRUE(test::run(channel.isRunningAsSystem()));
        EXPECT_FALSE(environmentForChildren().contains("ZARVODESK_SERVICE_MANAGER"));
    }
    test::ScopedEnv noSystemd("INVOCATION_ID", "");
    EXPECT_FALSE(test::run(channel.isRunningAsSystem()));
}

TEST_F(LinuxChannelTest, RefusesBadInputBeforeTouchingTheSystem)
{
    EXPECT_THROW(test::run(channel.launchApp("-1")), NativeError);
    EXPECT_THROW(test::run(channel.launchApp("80; rm -rf /")), NativeError);
    EXPECT_THROW(test::run(channel.openBrowser("file:///etc/passwd")), NativeError);
    EXPECT_THROW(test::run(channel.openBrowser("javascript:alert(1)")), NativeError);
}

TEST_F(LinuxChannelTest, PhoneOperationsAndUnknownMethodsAnswerNotSupported)
{
    try {
        test::run(channel.phoneHomeButton());
        FAIL() << "expected a native error";
    } catch (const NativeError &error) {
        EXPECT_EQ(error.message(), "phoneHomeButton is not supported on this platform");
    }
    try {
        test::run(channel.invoke("noSuchMethod", {}));
        FAIL() << "expected a native error";
    } catch (const NativeError &error) {
        EXPECT_TRUE(error.message().contains("not supported"));
    }
}

TEST_F(LinuxChannelTest, WithoutSystemdServiceCallsFailClearly)
{
    test::ScopedEnv noSystemd("ZARVODESK_SYSTEMD_RUN_DIR", home() + "/no-systemd");
    EXPECT_FALSE(test::run(channel.registerService()));
    EXPECT_THROW(test::run(channel.stopService()), NativeError);
    EXPECT_THROW(test::run(channel.setServiceStartupType("true")), NativeError);
}

TEST(SystemdUnit, StartsThisExecutableWithTheBridgePortAndStopsItsProcessesInTime)
{
    const QString unit = serviceUnitText("/opt/zarvo desk/zarvodesk", 47531);
    for (const char *line :
         {"ExecStart=\"/opt/zarvo desk/zarvodesk\" --wsPort=47531\n", "Environment=HOME=/root\n",
          "Restart=on-failure\n", "KillMode=mixed\n", "TimeoutStopSec=10\n", "WantedBy=multi-user.target\n"})
        EXPECT_TRUE(unit.contains(QLatin1String(line))) << line;
    EXPECT_FALSE(unit.contains(QRegularExpression(QStringLiteral("@[A-Z_]+@")))) << "a placeholder was left unfilled";
}

TEST(SystemdUnit, PlaceholderTextInTheExecutablesPathStaysAsItIs)
{
    const QString unit = serviceUnitText("/opt/@ZARVO_SERVICE_BRIDGE_PORT@/zarvodesk", 1);
    EXPECT_TRUE(unit.contains("ExecStart=\"/opt/@ZARVO_SERVICE_BRIDGE_PORT@/zarvodesk\" --wsPort=1\n"));
}

}  // namespace
}  // namespace zarvo
