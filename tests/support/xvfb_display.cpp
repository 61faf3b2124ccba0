#include "xvfb_display.h"

#include "child_process.h"
#include "user_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zarvo::test {

namespace {

// A duplicate of the unix socket bound to `path` (as /proc/net/unix shows it) that process `pid` holds;
// -1 when there is none.
int socketOf(pid_t pid, const QByteArray &path)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    QByteArray inode;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields[7] == path)
            inode = fields[6];
    }
    if (inode.isEmpty())
        return -1;
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(pid);
    const QByteArray wanted = "socket:[" + inode + "]";
    // Through syscall(): glibc 2.36 declares the pidfd calls without C linkage for C++.
    const auto process = int(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0)
        return -1;
    int held = -1;
    for (const QString &fd : QDir(descriptors).entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(descriptors + '/' + fd).toLatin1().endsWith(wanted)) {
            held = int(::syscall(SYS_pidfd_getfd, process, fd.toInt(), 0));
            break;
        }
    }
    ::close(process);
    return held;
}

QStringList serverCommandLine(int width, int height, const QStringList &serverArguments)
{
    return QStringList{QStringLiteral("-screen"),
                       QStringLiteral("0"),
                       QStringLiteral("%1x%2x24").arg(width).arg(height),
                       QStringLiteral("-noreset"),
                       QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")} +
           serverArguments;
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height, const QStringList &serverArguments, RunBy runBy)
    : m_ownUser(runBy == RunBy::AUser ? std::make_unique<ThrowawayUser>() : nullptr), m_user(m_ownUser.get()),
      m_arguments(serverCommandLine(width, height, serverArguments))
{
    m_name = start(QString());
}

XvfbDisplay::XvfbDisplay(int width, int height, const QStringList &serverArguments, const ThrowawayUser &user)
    : m_user(&user), m_arguments(serverCommandLine(width, height, serverArguments))
{
    m_name = start(QString());
}

QString XvfbDisplay::start(const QString &display)
{
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd: the server writes its display number once it accepts clients.
    const QStringList arguments = (display.isEmpty() ? QStringList() : QStringList{display}) +
                                  QStringList{QStringLiteral("-displayfd"), QStringLiteral("1")} + m_arguments;
    // A server that is not root cannot make the sockets' folder; a booted system has it.
    ::mkdir("/tmp/.X11-unix", 01777);
    ::chmod("/tmp/.X11-unix", 01777);
    if (m_user) {
        startAsUser(m_server, *m_user, loginEnvironment(*m_user), QStringLiteral("Xvfb"), arguments);
    } else {
        endWithTheTest(m_server);
        m_server.start(QStringLiteral("Xvfb"), arguments);
    }
    if (!m_server.waitForStarted(5000))
        return {};
    // Read without the event loop: a test's main may start the display before the application exists.
    QByteArray number;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!number.contains('\n') && m_server.state() == QProcess::Running && elapsed.elapsed() < 10000) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    if (number.trimmed().isEmpty())
        return {};
    return QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

XvfbDisplay::~XvfbDisplay()
{
    endChildProcess(m_server);
    if (m_heldName >= 0)
        ::close(m_heldName);
}

void XvfbDisplay::kill()
{
    m_server.kill();
    m_server.waitForFinished(5000);
}

void XvfbDisplay::killKeepingDisplay()
{
    const auto pid = pid_t(m_server.processId());
    // The server's own listening socket under its abstract name (Xlib and Xtrans try that name first),
    // duplicated into this process: it stays bound after the server is gone, with no moment free.
    m_heldName = socketOf(pid, "@/tmp/.X11-unix/X" + m_name.mid(1).toLatin1());
    // A shut listening socket refuses every connection.
    if (m_heldName >= 0)
        ::shutdown(m_heldName, SHUT_RD);
    kill();
}

bool XvfbDisplay::restart()
{
    kill();
    return !m_name.isEmpty() && start(m_name) == m_name;
}

}  // namespace zarvo::test
