#include "process_tree.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <unistd.h>

namespace zarvo::test {

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of a /proc folder; the links of fd/ count whatever they point to.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

QStringList processIds()
{
    QStringList pids = entriesOf(QStringLiteral("/proc"));
    pids.removeIf([](const QString &name) { return !name.front().isDigit(); });
    return pids;
}

// The parent of every process, from /proc/<pid>/stat (the field after the parenthesised name).
QMap<qint64, qint64> parentsOfAll()
{
    QMap<qint64, qint64> parents;
    for (const QString &pid : processIds()) {
        const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid.toLongLong(), fields[1].toLongLong());
    }
    return parents;
}

QSet<QString> socketInodesOf(const QList<qint64> &pids)
{
    QSet<QString> inodes;
    for (qint64 pid : pids) {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString &fd : entriesOf(fds)) {
            const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
            if (target.contains(QLatin1String("socket:[")))
                inodes.insert(target.section(QLatin1Char('['), 1).chopped(1));
        }
    }
    return inodes;
}

}  // namespace

QString ProcessFootprint::text() const
{
    return QStringLiteral("%1 KiB resident, %2 open files, %3 threads").arg(residentKiB).arg(openFiles).arg(threads);
}

ProcessFootprint footprintOf(qint64 pid)
{
    ProcessFootprint footprint;
    for (const QByteArray &line : readProcFile(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        if (line.startsWith("VmRSS:"))
            footprint.residentKiB = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        else if (line.startsWith("Threads:"))
            footprint.threads = line.mid(8).trimmed().toInt();
    }
    footprint.openFiles = int(entriesOf(QStringLiteral("/proc/%1/fd").arg(pid)).size());
    return footprint;
}

QList<qint64> descendantsOf(qint64 pid)
{
    const QMap<qint64, qint64> parents = parentsOfAll();
    QList<qint64> found;
    QList<qint64> pending{pid};
    while (!pending.isEmpty()) {
        const qint64 parent = pending.takeFirst();
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == parent) {
                found.append(it.key());
                pending.append(it.key());
            }
        }
    }
    return found;
}

QList<qint64> childrenWithArgument(const QString &argument)
{
    const QMap<qint64, qint64> parents = parentsOfAll();
    const qint64 self = ::getpid();
    QList<qint64> found;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        if (it.value() != self)
            continue;
        const QList<QByteArray> parts = readProcFile(QStringLiteral("/proc/%1/cmdline").arg(it.key())).split('\0');
        if (parts.contains(argument.toLocal8Bit()))
            found.append(it.key());
    }
    return found;
}

QString UdpBacklog::text() const
{
    return QStringLiteral("%1 bytes queued, %2 packets dropped").arg(queuedBytes).arg(dropped);
}

UdpBacklog udpBacklogOf(const QList<qint64> &pids)
{
    const QSet<QString> inodes = socketInodesOf(pids);
    UdpBacklog backlog;
    for (const char *table : {"/proc/net/udp", "/proc/net/udp6"}) {
        // Columns: sl local rem st tx:rx tr:when retr uid timeout inode ref pointer drops.
        for (const QByteArray &line : readProcFile(QString::fromLatin1(table)).split('\n').mid(1)) {
            const QList<QByteArray> columns = line.simplified().split(' ');
            if (columns.size() < 13 || !inodes.contains(QString::fromLatin1(columns[9])))
                continue;
            backlog.queuedBytes += columns[4].split(':').value(1).toLongLong(nullptr, 16);
            backlog.dropped += columns[12].toLongLong();
        }
    }
    return backlog;
}

}  // namespace zarvo::test
