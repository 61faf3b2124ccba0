#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

namespace zarvo {

// A process as the kernel names it for its whole life: its pid and the time it started (clock ticks
// after boot, from /proc/<pid>/stat), which no later process with the same pid shares.
struct ProcessIdentity {
    qint64 pid = 0;
    quint64 startTime = 0;

    friend bool operator==(const ProcessIdentity &, const ProcessIdentity &) = default;
};

// The process `pid` as it is now; nothing when there is none.
std::optional<ProcessIdentity> identifyProcess(qint64 pid);
// Whether that very process still runs.
bool isRunning(const ProcessIdentity &process);
// The processes `pid` started that still run (every thread's children).
QList<qint64> childrenOf(qint64 pid);
// Whether process `pid` holds the socket with this inode among its open files.
bool holdsSocket(qint64 pid, quint64 inode);
// This boot of the machine (/proc/sys/kernel/random/boot_id): start times count from it.
QByteArray bootId();

// The start time in a /proc/<pid>/stat line (its 22nd field, after a command name that may hold spaces
// and parentheses); nothing when the line is not laid out so.
std::optional<quint64> startTimeInStatLine(QByteArrayView line);

}  // namespace zarvo
