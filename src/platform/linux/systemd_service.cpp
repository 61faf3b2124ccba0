// Registering, enabling and stopping the agent as a systemd service.
#include "systemd_service.h"

#include "command_runner.h"
#include "core/log.h"
#include "linux_desktop_channel.h"
#include "service_unit_template.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTcpServer>

#include <unistd.h>

namespace zarvo {

namespace {

constexpr char kUnitPath[] = "/etc/systemd/system/zarvodesk.service";

QString quotedForSystemd(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The preferred port when it is free, otherwise any free loopback port.
quint16 chooseBridgePort()
{
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHost, kPreferredBridgePort))
        return kPreferredBridgePort;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void requireSystemd()
{
    if (!systemdIsRunning())
        throw NativeError(QStringLiteral("systemd is not running on this machine; start the service role by hand "
                                         "(see the README)"));
}

QCoro::Task<CommandResult> systemctl(QStringList arguments)
{
    co_return co_await runCommand(QStringLiteral("systemctl"), arguments);
}

QCoro::Task<QVariant> registerService(QVariantMap)
{
    // The answer is not examined by the caller: say why on the console when registration is impossible.
    if (!systemdIsRunning()) {
        zarvoPrint(QStringLiteral("registerService"), QStringLiteral("systemd is not running on this machine"));
        co_return false;
    }
    if (geteuid() != 0) {
        zarvoPrint(QStringLiteral("registerService"), QStringLiteral("registering the service needs root (sudo)"));
        co_return false;
    }
    QSaveFile unit(QString::fromLatin1(kUnitPath));
    if (!unit.open(QIODevice::WriteOnly) ||
        unit.write(serviceUnitText(QCoreApplication::applicationFilePath(), chooseBridgePort()).toUtf8()) < 0 ||
        !unit.commit()) {
        zarvoPrint(QStringLiteral("registerService"), unit.errorString());
        co_return false;
    }
    const QStringList reloadArguments{QStringLiteral("daemon-reload")};
    const QStringList enableArguments{QStringLiteral("enable"), QStringLiteral("--now"),
                                      QString::fromLatin1(kServiceUnitName)};
    const CommandResult reload = co_await systemctl(reloadArguments);
    const CommandResult enable = co_await systemctl(enableArguments);
    if (reload.exitCode != 0 || enable.exitCode != 0)
        zarvoPrint(QStringLiteral("registerService"), reload.output + QLatin1Char(' ') + enable.output);
    co_return reload.exitCode == 0 && enable.exitCode == 0;
}

QCoro::Task<QVariant> setServiceStartupType(QVariantMap request)
{
    requireSystemd();
    const QString flag = request.value(QStringLiteral("flag")).toString();
    if (flag != QLatin1String("true") && flag != QLatin1String("false"))
        throw NativeError(QStringLiteral("flag must be \"true\" or \"false\""));
    const QStringList arguments{flag == QLatin1String("true") ? QStringLiteral("enable") : QStringLiteral("disable"),
                                QString::fromLatin1(kServiceUnitName)};
    const CommandResult result = co_await systemctl(arguments);
    if (result.exitCode != 0)
        throw NativeError(QStringLiteral("systemctl failed: ") + result.output);
    co_return QVariant();
}

QCoro::Task<QVariant> stopService(QVariantMap)
{
    requireSystemd();
    const QStringList arguments{QStringLiteral("stop"), QStringLiteral("--no-block"),
                                QString::fromLatin1(kServiceUnitName)};
    const CommandResult result = co_await systemctl(arguments);
    co_return result.exitCode;
}

}  // namespace

bool systemdIsRunning()
{
    const QString runDir = qEnvironmentVariable("ZARVODESK_SYSTEMD_RUN_DIR", QStringLiteral("/run/systemd/system"));
    return QFileInfo(runDir).isDir();
}

QString serviceUnitText(const QString &executable, quint16 wsPort)
{
    // The executable goes in last, so that nothing in its path is taken for a placeholder.
    return QString::fromUtf8(kServiceUnitTemplate)
        .replace(QStringLiteral("@ZARVO_SERVICE_BRIDGE_PORT@"), QString::number(wsPort))
        .replace(QStringLiteral("@ZARVO_SERVICE_EXECUTABLE@"), quotedForSystemd(executable));
}

void addServiceMethods(NativeMethods &methods)
{
    methods.insert(QStringLiteral("registerService"), registerService);
    methods.insert(QStringLiteral("setServiceStartupType"), setServiceStartupType);
    methods.insert(QStringLiteral("stopService"), stopService);
}

}  // namespace zarvo
