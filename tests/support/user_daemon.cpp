#include "user_daemon.h"

#include "child_process.h"
#include "user_process.h"
#include "wait.h"

#include <QFile>
#include <QFileInfo>

namespace zarvo::test {

UserDaemon::UserDaemon(const ThrowawayUser &user, const QProcessEnvironment &environment, const QString &program,
                       const QStringList &arguments)
    : m_program(program),
      m_logFile(user.runtimeDir() + QLatin1Char('/') + QFileInfo(program).fileName() + QStringLiteral(".log"))
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_logFile);
    m_process.setStandardInputFile(QProcess::nullDevice());
    startAsUser(m_process, user, environment, program, arguments);
}

UserDaemon::~UserDaemon()
{
    endChildProcess(m_process);
}

bool UserDaemon::waitReady(const std::function<bool()> &ready, std::chrono::milliseconds timeout)
{
    if (!m_process.waitForStarted(5000))
        return false;
    return waitUntil([&] { return ready() || !running(); }, timeout) && running() && ready();
}

void UserDaemon::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString UserDaemon::log() const
{
    QFile file(m_logFile);
    return m_program + QStringLiteral(": ") +
           (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000)) : QStringLiteral("no log"));
}

}  // namespace zarvo::test
