// The real binary in both roles: the service launches the UI, which connects with the secret it was
// handed and comes back by itself after the service restarts; a service that cannot listen launches none.
#include "agent_process.h"
#include "free_port.h"
#include "wait.h"
#include "xvfb_display.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

QStringList commandLineOf(const QString &pid)
{
    QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList parts = QString::fromLocal8Bit(file.readAll()).split(QChar(0));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// The UI processes of this binary launched for `portArgument`.
QStringList uiProcesses(const QString &portArgument)
{
    QStringList pids;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QStringList parts = commandLineOf(pid);
        if (!parts.isEmpty() && parts.first() == test::AgentProcess::executable() && parts.contains(portArgument) &&
            parts.contains(QStringLiteral("--hide=1")))
            pids.append(pid);
    }
    return pids;
}

// The bridge secret in a process's environment, or "" without one.
QByteArray bridgeSecretIn(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &variable : file.readAll().split('\0')) {
        if (variable.startsWith("ZARVODESK_BRIDGE_TOKEN="))
            return variable.mid(variable.indexOf('=') + 1);
    }
    return {};
}

// Whether process `pid` holds an established TCP connection to loopback port `port`.
bool connectedTo(const QString &pid, quint16 port)
{
    QSet<QString> inodes;
    const QString fds = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
    for (const QString &fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
        const QRegularExpressionMatch socket = QRegularExpression(R"(socket:\[(\d+)\])").match(target);
        if (socket.hasMatch())
            inodes.insert(socket.captured(1));
    }
    const QString remote = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QStringList fields = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
            // sl local remote state ... inode (field 9); state 01 is ESTABLISHED
            if (fields.size() > 9 && fields[2].endsWith(remote) && fields[3] == QLatin1String("01") &&
                inodes.contains(fields[9]))
                return true;
        }
    }
    return false;
}

TEST(BridgeProcesses, TheLaunchedUiConnectsAndReconnectsToARestartedService)
{
    test::XvfbDisplay display;
    ASSERT_TRUE(display.running());
    const quint16 port = test::freeTcpPort();
    const QString portArgument = QStringLiteral("--wsPort=%1").arg(port);
    struct LaunchedUiReaper {
        QString argument;
        ~LaunchedUiReaper() { test::AgentProcess::killAllWithArgument(argument); }
    } reaper{portArgument};

    test::AgentProcess service;
    service.setEnv("ZARVODESK_SERVICE_MANAGER", "1");
    service.setEnv("DISPLAY", display.name());
    service.start({portArgument});
    // The launched UI writes to the same console as the service that started it.
    ASSERT_TRUE(service.waitForOutput("webSocketHandler add webSocket", 30s)) << service.output().toStdString();
    EXPECT_TRUE(service.output().contains("webSocketClientConnect _channel.ready成功"));
    EXPECT_FALSE(service.output().contains("webSocketHandler refused"));
    const QStringList firstUi = uiProcesses(portArgument);
    ASSERT_EQ(firstUi.size(), 1);
    EXPECT_EQ(commandLineOf(firstUi.first()),
              (QStringList{test::AgentProcess::executable(), "--hide=1", portArgument}));  // no secret on it
    EXPECT_TRUE(connectedTo(firstUi.first(), port));
    // The secret is in the UI's environment only, never in the service's own.
    EXPECT_EQ(bridgeSecretIn(firstUi.first().toLongLong()).size(), 64);
    EXPECT_TRUE(bridgeSecretIn(service.processId()).isEmpty());

    service.kill();
    ASSERT_TRUE(test::waitUntil([&] { return !connectedTo(firstUi.first(), port); }, 10s));
    EXPECT_EQ(::kill(firstUi.first().toInt(), 0), 0);  // the UI outlives the service

    const qsizetype restartedAt = service.output().size();
    service.start({portArgument});  // the same home, so the same secrets file
    EXPECT_TRUE(test::waitUntil([&] { return connectedTo(firstUi.first(), port); }, 30s))
        << service.output().mid(restartedAt).toStdString();
    // The restarted service launches a UI of its own too; both are let in.
    EXPECT_TRUE(test::waitUntil(
        [&] { return service.output().mid(restartedAt).count("webSocketHandler add webSocket") == 2; }, 30s))
        << service.output().mid(restartedAt).toStdString();
    EXPECT_FALSE(service.output().contains("webSocketHandler refused"));
}

// A program that took the port before the service started gets nothing: the service, unable to listen,
// launches no UI that could hand it a handshake or a message.
TEST(BridgeProcesses, AServiceThatCannotListenLaunchesNoUi)
{
    test::XvfbDisplay display;
    ASSERT_TRUE(display.running());
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost));
    const QString portArgument = QStringLiteral("--wsPort=%1").arg(squatter.serverPort());
    struct LaunchedUiReaper {
        QString argument;
        ~LaunchedUiReaper() { test::AgentProcess::killAllWithArgument(argument); }
    } reaper{portArgument};

    test::AgentProcess service;
    service.setEnv("ZARVODESK_SERVICE_MANAGER", "1");
    service.setEnv("DISPLAY", display.name());
    service.start({portArgument});
    ASSERT_TRUE(service.waitForOutput("the bridge is not listening: the UI process is not launched", 30s))
        << service.output().toStdString();
    EXPECT_TRUE(service.output().contains(
        QStringLiteral("webSocketServiceCreate catch wsPort:%1,").arg(squatter.serverPort())));
    EXPECT_TRUE(uiProcesses(portArgument).isEmpty());
    EXPECT_FALSE(squatter.waitForNewConnection(0));
    EXPECT_TRUE(service.running());
}

}  // namespace
}  // namespace zarvo
