// zarvodeskctl status: read from the status file the service process keeps, checked against the
// process that wrote it.
#include "agent_process.h"
#include "ctl_fixture.h"
#include "free_port.h"
#include "session/status_file.h"
#include "wait.h"

#include <QCoreApplication>
#include <QFile>

namespace zarvo::test {
namespace {

using namespace std::chrono_literals;

ServiceStatus statusOfThisProcess()
{
    ServiceStatus status;
    status.pid = QCoreApplication::applicationPid();
    status.processStart = processStartTicks(status.pid).value();
    status.bridgePort = 47531;
    status.socketStatus = QStringLiteral("connected");
    status.socketId = QStringLiteral("agentSocket01");
    status.sessions = {{QStringLiteral("viewerA"), QStringLiteral("CD34AB12")},
                       {QStringLiteral("viewerB"), QStringLiteral("EF56GH78")}};
    return status;
}

TEST_F(CtlTest, StatusWithoutAServiceSaysItIsNotRunning)
{
    const CtlRun run = ctl({"status"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("service: not running (no status file")) << run.out.toStdString();
}

TEST_F(CtlTest, StatusReportsWhatALiveWriterPublished)
{
    ASSERT_EQ(writeServiceStatus(statusFilePath(), statusOfThisProcess()), QString());
    const CtlRun run = ctl({"status"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (const QString &line :
         {"service: running (pid " + pid + ")", QStringLiteral("bridge port: 47531"),
          QStringLiteral("signalling: connected, socket id agentSocket01"), QStringLiteral("sessions: 2"),
          QStringLiteral("  viewerA device CD34AB12"), QStringLiteral("  viewerB device EF56GH78")})
        EXPECT_TRUE(run.out.contains(line)) << line.toStdString() << " in " << run.out.toStdString();
}

TEST_F(CtlTest, AStatusFileOfAnEndedProcessOrADamagedOneIsNotARunningService)
{
    ServiceStatus reused = statusOfThisProcess();
    reused.processStart += 1;  // the pid now belongs to a later process
    ASSERT_EQ(writeServiceStatus(statusFilePath(), reused), QString());
    const CtlRun ended = ctl({"status"});
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_TRUE(ended.out.contains("service: not running (process")) << ended.out.toStdString();

    QFile file(statusFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"pid\": ");
    file.close();
    const CtlRun damaged = ctl({"status"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.err.contains("damaged")) << damaged.err.toStdString();
}

// The real service role publishes its state; once it is killed the file it leaves is recognised as stale.
TEST_F(CtlTest, StatusFollowsTheRealServiceProcess)
{
    const int port = freeTcpPort();
    AgentProcess service;
    service.setHome(home());
    service.setEnv(QStringLiteral("ZARVODESK_SERVICE_MANAGER"), QStringLiteral("1"));
    service.setEnv(QStringLiteral("ZARVODESK_DEPLOYMENT_FILE"), home() + QStringLiteral("/no-deployment.json"));
    service.start({QStringLiteral("--wsPort=%1").arg(port)});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(statusFilePath()); }, 30s)) << service.output().toStdString();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_FALSE(QFile::permissions(statusFilePath()) & others);

    const CtlRun running = ctl({"status"});
    EXPECT_EQ(running.exitCode, 0) << running.out.toStdString() << running.err.toStdString();
    EXPECT_TRUE(running.out.contains(QStringLiteral("service: running (pid %1)").arg(service.processId())))
        << running.out.toStdString();
    EXPECT_TRUE(running.out.contains(QStringLiteral("bridge port: %1").arg(port))) << running.out.toStdString();
    EXPECT_TRUE(running.out.contains("signalling: not connected")) << running.out.toStdString();
    EXPECT_TRUE(running.out.contains("sessions: 0"));

    service.kill();
    const CtlRun killed = ctl({"status"});
    EXPECT_EQ(killed.exitCode, 1);
    EXPECT_TRUE(killed.out.contains("service: not running (process")) << killed.out.toStdString();
}

}  // namespace
}  // namespace zarvo::test
