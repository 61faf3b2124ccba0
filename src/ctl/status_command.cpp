#include "status_command.h"

#include "command_line.h"
#include "session/status_file.h"

#include <QFile>

namespace zarvo::ctl {

namespace {

QString signallingText(const ServiceStatus &status)
{
    const QString state = status.socketStatus.isEmpty() ? QStringLiteral("not connected") : status.socketStatus;
    return status.socketId.isEmpty() ? state : QStringLiteral("%1, socket id %2").arg(state, status.socketId);
}

int notRunning(const QString &reason)
{
    printOut(QStringLiteral("service: not running (%1)").arg(reason));
    return kExitFailed;
}

}  // namespace

QCoro::Task<int> statusCommand(QStringList arguments)
{
    const CommandSyntax syntax{
        .words = QStringLiteral("status"),
        .description = QStringLiteral(
            "Shows whether the agent's service process runs, its bridge port, its signalling state and socket id,\n"
            "and its live sessions (viewer socket id and device code). It reads the status file the\n"
            "service keeps in its state folder ($XDG_STATE_HOME/zarvodesk/status.json): run it as the account\n"
            "the service runs as (root under systemd). Exits with 1 when the service is not running."),
    };
    QCommandLineParser parser;
    if (const auto exit = parseCommand(parser, syntax, arguments))
        co_return *exit;

    const QString path = serviceStatusPath();
    QFile file(path);
    if (!file.exists())
        co_return notRunning(QStringLiteral("no status file at ") + path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot read %1: %2; run status as the account the service runs as")
                       .arg(path, file.errorString()));
        co_return kExitFailed;
    }
    const std::optional<ServiceStatus> status = parseServiceStatus(file.readAll());
    if (!status) {
        printError(QStringLiteral("the status file %1 is damaged").arg(path));
        co_return kExitFailed;
    }
    if (!writerAlive(*status))
        co_return notRunning(QStringLiteral("process %1 that wrote %2 has ended").arg(status->pid).arg(path));

    printOut(QStringLiteral("service: running (pid %1)").arg(status->pid));
    printOut(QStringLiteral("bridge port: ") +
             (status->bridgePort > 0 ? QString::number(status->bridgePort) : QStringLiteral("none")));
    printOut(QStringLiteral("signalling: ") + signallingText(*status));
    printOut(QStringLiteral("sessions: %1").arg(status->sessions.size()));
    for (auto it = status->sessions.cbegin(); it != status->sessions.cend(); ++it)
        printOut(QStringLiteral("  %1 device %2").arg(it.key(), it.value()));
    co_return kExitOk;
}

}  // namespace zarvo::ctl
