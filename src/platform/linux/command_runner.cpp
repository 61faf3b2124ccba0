#include "command_runner.h"

#include <QCoroSignal>
#include <QProcess>
#include <QTimer>

namespace zarvo {

namespace {
constexpr std::chrono::milliseconds kStartLimit{5000};
}

QCoro::Task<CommandResult> runCommand(QString program, QStringList arguments, std::chrono::milliseconds limit)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    CommandResult result;
    // Whether the program could be run is known at once (QCoro's start waits its whole limit for a
    // program that does not exist).
    process.start(program, arguments);
    result.started = process.waitForStarted(int(kStartLimit.count()));
    if (!result.started) {
        result.output = process.errorString();
        co_return result;
    }
    // Waited for through its own signal: QCoro's wait with a time limit stays connected after the time
    // ran out, and the end of the killed process would reach a wait that is gone.
    bool killed = false;
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &process, [&process, &killed] {
        killed = true;
        process.kill();
    });
    limitTimer.start(limit);
    if (process.state() != QProcess::NotRunning)
        co_await qCoro(&process, &QProcess::finished);
    result.finished = !killed;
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
