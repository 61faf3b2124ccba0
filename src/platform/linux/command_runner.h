#pragma once

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace zarvo {

struct CommandResult {
    bool started = false;
    bool finished = false;  // false when it was killed at the time limit
    int exitCode = -1;
    QString output;  // standard output and error, merged
};

// Runs a program (no shell) and waits for it at most `limit`; a program still running then is killed.
QCoro::Task<CommandResult> runCommand(QString program, QStringList arguments,
                                      std::chrono::milliseconds limit = std::chrono::seconds(30));

// Starts a program that outlives this process; answers whether it started.
bool startDetached(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);

}  // namespace zarvo
