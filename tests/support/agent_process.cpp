#include "agent_process.h"

#include "child_process.h"
#include "wait.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace zarvo::test {

AgentProcess::AgentProcess(QString program, QProcess::ProcessChannelMode channels)
    : m_program(std::move(program)), m_environment(QProcessEnvironment::systemEnvironment())
{
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "ZARVODESK_SERVICE_MANAGER", "INVOCATION_ID", "QT_QPA_PLATFORM"})
        m_environment.remove(QString::fromLatin1(name));
    // Its UDP side channel goes to this machine, never to the built-in API host.
    m_environment.insert(QStringLiteral("ZARVODESK_API_HOST"), QStringLiteral("127.0.0.1"));
    setHome(m_home.path());
    m_process.setProcessChannelMode(channels);
}

void AgentProcess::clearEnvironment()
{
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    m_environment = QProcessEnvironment();
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (inherited.contains(QString::fromLatin1(name)))
            m_environment.insert(QString::fromLatin1(name), inherited.value(QString::fromLatin1(name)));
    }
    setHome(m_homePath);
}

void AgentProcess::setHome(const QString &path)
{
    m_homePath = path;
    m_environment.insert(QStringLiteral("HOME"), path);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path + QStringLiteral("/config"));
    m_environment.insert(QStringLiteral("XDG_STATE_HOME"), path + QStringLiteral("/state"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path + QStringLiteral("/runtime"));
}

AgentProcess::~AgentProcess()
{
    kill();
}

QString AgentProcess::executable()
{
    return QString::fromLatin1(ZARVO_AGENT_EXECUTABLE);
}

QString AgentProcess::logFilePath() const
{
    return m_homePath + QStringLiteral("/state/zarvodesk/zarvodesk.log");
}

QString AgentProcess::logFile() const
{
    QFile file(logFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void AgentProcess::start(const QStringList &arguments)
{
    m_process.setProcessEnvironment(m_environment);
    endWithTheTest(m_process);
    m_process.start(m_program, arguments);
    m_process.waitForStarted(5000);
}

bool AgentProcess::waitForExit(std::chrono::milliseconds timeout)
{
    return waitUntil(
        [this] {
            output();
            return m_process.state() == QProcess::NotRunning;
        },
        timeout);
}

bool AgentProcess::waitForOutput(const QString &fragment, std::chrono::milliseconds timeout)
{
    return waitUntil([&] { return output().contains(fragment); }, timeout);
}

QString AgentProcess::output()
{
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output;
}

QString AgentProcess::errorOutput()
{
    m_errorOutput += QString::fromUtf8(m_process.readAllStandardError());
    return m_errorOutput;
}

void AgentProcess::closeInput(const QByteArray &input)
{
    m_process.write(input);
    m_process.closeWriteChannel();
}

void AgentProcess::terminate()
{
    m_process.terminate();
}

void AgentProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

}  // namespace zarvo::test

namespace zarvo::test {

QList<qint64> AgentProcess::processesWithArgument(const QString &argument)
{
    const QByteArray wanted = argument.toLocal8Bit();
    const QByteArray binary = executable().toLocal8Bit();
    QList<qint64> found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> parts = cmdline.readAll().split('\0');
        if (!parts.isEmpty() && parts.first() == binary && parts.contains(wanted))
            found.append(pid.toLongLong());
    }
    return found;
}

void AgentProcess::killAllWithArgument(const QString &argument)
{
    for (qint64 pid : processesWithArgument(argument))
        ::kill(pid_t(pid), SIGKILL);
}

}  // namespace zarvo::test
