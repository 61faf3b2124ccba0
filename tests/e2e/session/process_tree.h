#pragma once

#include <QList>
#include <QString>

namespace zarvo::test {

// What a running process holds, from /proc.
struct ProcessFootprint {
    qint64 residentKiB = 0;
    int openFiles = 0;
    int threads = 0;

    QString text() const;
};
ProcessFootprint footprintOf(qint64 pid);

// The processes below `pid` (children, their children, ...), not `pid` itself.
QList<qint64> descendantsOf(qint64 pid);
// This process's children whose command line holds `argument`.
QList<qint64> childrenWithArgument(const QString &argument);

// What waits unread in the processes' UDP sockets, and what the kernel dropped because they were full.
struct UdpBacklog {
    qint64 queuedBytes = 0;
    qint64 dropped = 0;

    bool operator==(const UdpBacklog &other) const = default;
    QString text() const;
};
UdpBacklog udpBacklogOf(const QList<qint64> &pids);

}  // namespace zarvo::test
