#include "command_runner.h"

#include <QCoroProcess>
#include <QProcess>

namespace zarvo {

QCoro::Task<CommandResult> runCommand(QString program, QStringList arguments, std::chrono::milliseconds limit)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    CommandResult result;
    result.started = co_await qCoro(process).start(program, arguments);
    if (!result.started) {
        result.output = process.errorString();
        co_return result;
    }
    result.finished = co_await qCoro(process).waitForFinished(limit);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    co_return result;
}

bool startDetached(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

}  // namespace zarvo
