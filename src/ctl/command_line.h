#pragma once

#include <QCommandLineParser>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zarvo::ctl {

// The exit codes every command keeps; `--help` lists them.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1,  // refused by the server, not running, or a file could not be read or written
    kExitUsage = 2,   // the command line itself is wrong; nothing was done
};

// A line on standard output; an error line ("zarvodeskctl: " + text) on standard error.
void printOut(const QString &text);
void printError(const QString &text);
// Prints the error and a hint at the command's help; answers kExitUsage.
int usageError(const QString &text, const QString &words);

struct Positional {
    QString name;
    QString description;
};

// One command's syntax: its words ("account login"), what it does, its positional arguments and how
// many of them it takes at least and at most.
struct CommandSyntax {
    QString words;
    QString description;
    QList<Positional> positionals;
    qsizetype minimum = 0;
    qsizetype maximum = 0;
};

// Parses a command's own arguments (after its words) with `--help` added to the parser's options.
// Answers an exit code when the command must not run: kExitOk after printing its help, kExitUsage
// after a usage error. Options the command accepts are added to `parser` before the call.
std::optional<int> parseCommand(QCommandLineParser &parser, const CommandSyntax &syntax, const QStringList &arguments);

// A secret given on the command line, or read as one line from standard input when it is "-" (command
// lines are visible to every local user), without echo at a terminal, after the prompt `name`. Nothing
// when standard input had no line.
std::optional<QString> secretArgument(const QString &value, const QString &name);

// Runs the command named by the arguments (the program name left out) and answers its exit code.
QCoro::Task<int> runCommandLine(QStringList arguments);

}  // namespace zarvo::ctl
