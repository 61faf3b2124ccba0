#include "process_identity.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace zarvo {

namespace {

// The kernel's own files are short; a bound keeps a surprise from costing more.
constexpr qint64 kMaxProcFileBytes = qint64{64} * 1024;

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(kMaxProcFileBytes);
}

QString procPath(qint64 pid, const QString &rest)
{
    return QStringLiteral("/proc/%1/").arg(pid) + rest;
}

}  // namespace

std::optional<quint64> startTimeInStatLine(QByteArrayView line)
{
    const qsizetype commandEnd = line.lastIndexOf(')');
    if (commandEnd < 0)
        return std::nullopt;
    // After the command: state (field 3), ppid (4), ... start time (22).
    constexpr qsizetype kStartTimeAfterCommand = 19;
    const QList<QByteArray> fields = line.sliced(commandEnd + 1).toByteArray().simplified().split(' ');
    if (fields.size() <= kStartTimeAfterCommand)
        return std::nullopt;
    bool ok = false;
    const quint64 startTime = fields.at(kStartTimeAfterCommand).toULongLong(&ok);
    return ok ? std::optional(startTime) : std::nullopt;
}

std::optional<ProcessIdentity> identifyProcess(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const auto startTime = startTimeInStatLine(readProcFile(procPath(pid, QStringLiteral("stat"))));
    if (!startTime)
        return std::nullopt;
    return ProcessIdentity{pid, *startTime};
}

bool isRunning(const ProcessIdentity &process)
{
    return identifyProcess(process.pid) == process;
}

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QString tasks = procPath(pid, QStringLiteral("task"));
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray listed = readProcFile(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        for (const QByteArray &child : listed.simplified().split(' ')) {
            bool ok = false;
            const qint64 childPid = child.toLongLong(&ok);
            if (ok)
                children.append(childPid);
        }
    }
    return children;
}

bool holdsSocket(qint64 pid, quint64 inode)
{
    const QByteArray wanted = "socket:[" + QByteArray::number(inode) + ']';
    const QString fds = procPath(pid, QStringLiteral("fd"));
    for (const QString &fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64];
        const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length > 0 && QByteArrayView(target, length) == wanted)
            return true;
    }
    return false;
}

QByteArray bootId()
{
    return readProcFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed();
}

}  // namespace zarvo
