#include "command_line.h"

#include "account_commands.h"
#include "server_commands.h"
#include "status_command.h"

#include <QFile>

#include <cstdio>

#include <termios.h>
#include <unistd.h>

namespace zarvo::ctl {

namespace {

const QString kProgram = QStringLiteral("zarvodeskctl");

using CommandRunner = QCoro::Task<int> (*)(QStringList);

struct CommandEntry {
    QString group;
    QString name;  // empty for a command of one word
    QString synopsis;
    QString summary;
    CommandRunner run;
};

const QList<CommandEntry> &commands()
{
    static const QList<CommandEntry> table{
        {QStringLiteral("account"), QStringLiteral("register"), QStringLiteral("CODE PASSWORD"),
         QStringLiteral("register a new device code and password with the API, then store them"), accountRegister},
        {QStringLiteral("account"), QStringLiteral("login"), QStringLiteral("CODE PASSWORD"),
         QStringLiteral("check a device code and password with the API, then store them"), accountLogin},
        {QStringLiteral("account"), QStringLiteral("show"), QStringLiteral("[--show-password]"),
         QStringLiteral("show the stored device code (the password only when asked)"), accountShow},
        {QStringLiteral("server"), QStringLiteral("api"), QStringLiteral("URL | --off"),
         QStringLiteral("use a custom API server, or the default one again"), serverApi},
        {QStringLiteral("server"), QStringLiteral("wss"), QStringLiteral("URL | --off"),
         QStringLiteral("use a custom signalling server, or the default one again"), serverWss},
        {QStringLiteral("server"), QStringLiteral("turn"), QStringLiteral("URLS USER CREDENTIAL | --off"),
         QStringLiteral("use a custom relay (TURN) server, or the server's again"), serverTurn},
        {QStringLiteral("server"), QStringLiteral("show"), QString(),
         QStringLiteral("show the server settings (never the relay credential)"), serverShow},
        {QStringLiteral("status"), QString(), QString(),
         QStringLiteral("whether the agent's service runs, its signalling state and its sessions"), statusCommand},
    };
    return table;
}

QString exitCodesHelp()
{
    return QStringLiteral("Exit codes:\n"
                          "  0  success\n"
                          "  1  refused or failed: the server refused, the service is not running, or a file\n"
                          "     could not be read or written\n"
                          "  2  usage error: unknown command or option, missing or invalid argument; nothing done\n");
}

QString entryWords(const CommandEntry &entry)
{
    return entry.name.isEmpty() ? entry.group : entry.group + QLatin1Char(' ') + entry.name;
}

// The commands of one group, or all of them.
QString commandList(const QString &group)
{
    QString text = QStringLiteral("Commands:\n");
    for (const CommandEntry &entry : commands()) {
        if (!group.isEmpty() && entry.group != group)
            continue;
        const QString usage = (entryWords(entry) + QLatin1Char(' ') + entry.synopsis).trimmed();
        text += QStringLiteral("  %1\n      %2\n").arg(usage, entry.summary);
    }
    return text;
}

QString overviewHelp(const QString &group)
{
    const QString usage = group.isEmpty() ? QStringLiteral("COMMAND") : group + QStringLiteral(" COMMAND");
    return QStringLiteral("Usage: %1 %2 [ARGUMENTS] [--help]\n\n").arg(kProgram, usage) +
           QStringLiteral("The admin command line of the ZarvoDesk agent. It uses the preferences of the account\n"
                          "that runs it ($XDG_CONFIG_HOME/zarvodesk/), the store the agent of that account uses.\n"
                          "An argument given as - (a password or credential) is read from standard input.\n\n") +
           commandList(group) +
           QStringLiteral("\nRun \"%1 COMMAND --help\" for a command's details.\n\n").arg(kProgram) + exitCodesHelp();
}

bool isHelp(const QString &word)
{
    return word == QLatin1String("--help") || word == QLatin1String("-h") || word == QLatin1String("help");
}

}  // namespace

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void printError(const QString &text)
{
    const QByteArray bytes = (kProgram + QStringLiteral(": ") + text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int usageError(const QString &text, const QString &words)
{
    printError(text);
    printError(QStringLiteral("run \"%1 %2 --help\" for its usage").arg(kProgram, words).simplified());
    return kExitUsage;
}

std::optional<int> parseCommand(QCommandLineParser &parser, const CommandSyntax &syntax, const QStringList &arguments)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    parser.addOption(help);
    parser.setApplicationDescription(syntax.description);
    QStringList names;
    for (const Positional &positional : syntax.positionals) {
        parser.addPositionalArgument(positional.name, positional.description);
        names << positional.name;
    }
    if (!parser.parse(QStringList{kProgram} + arguments))
        return usageError(parser.errorText(), syntax.words);
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        const QString usage = QStringLiteral("Usage: %1 %2 [options] %3").arg(kProgram, syntax.words, names.join(' '));
        text.replace(0, text.indexOf(QLatin1Char('\n')), usage.trimmed() + QLatin1Char('\n'));
        printOut(text + QLatin1Char('\n') + exitCodesHelp());
        return kExitOk;
    }
    const qsizetype count = parser.positionalArguments().size();
    if (count < syntax.minimum || count > syntax.maximum)
        return usageError(QStringLiteral("%1: wrong number of arguments (%2 given)").arg(syntax.words).arg(count),
                          syntax.words);
    return std::nullopt;
}

std::optional<QString> secretArgument(const QString &value, const QString &name)
{
    if (value != QLatin1String("-"))
        return value;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    // Typed at a terminal: not echoed.
    termios terminal{};
    const bool typed = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &terminal) == 0;
    if (typed) {
        termios silent = terminal;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
        std::fputs((name + QStringLiteral(": ")).toUtf8().constData(), stderr);
    }
    QByteArray line = input.readLine();
    if (typed) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminal);
        std::fputc('\n', stderr);
    }
    if (line.isEmpty())
        return std::nullopt;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QCoro::Task<int> runCommandLine(QStringList arguments)
{
    if (arguments.isEmpty()) {
        printError(QStringLiteral("a command is missing"));
        std::fputs(overviewHelp(QString()).toUtf8().constData(), stderr);
        co_return kExitUsage;
    }
    const QString group = arguments.takeFirst();
    if (isHelp(group)) {
        printOut(overviewHelp(QString()));
        co_return kExitOk;
    }
    QString name;
    bool known = false;
    for (const CommandEntry &entry : commands()) {
        if (entry.group != group)
            continue;
        known = true;
        if (entry.name.isEmpty())
            co_return co_await entry.run(arguments);
        if (name.isEmpty() && !arguments.isEmpty())
            name = arguments.takeFirst();
        if (entry.name == name)
            co_return co_await entry.run(arguments);
    }
    if (!known)
        co_return usageError(QStringLiteral("unknown command: ") + group, QString());
    if (isHelp(name)) {
        printOut(overviewHelp(group));
        co_return kExitOk;
    }
    if (name.isEmpty())
        co_return usageError(group + QStringLiteral(": a command is missing"), group);
    co_return usageError(QStringLiteral("unknown command: %1 %2").arg(group, name), group);
}

}  // namespace zarvo::ctl
