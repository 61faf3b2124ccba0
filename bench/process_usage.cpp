#include "process_usage.h"

#include <QFile>

#include <unistd.h>

namespace zarvo::bench {

double cpuSecondsOf(const QList<qint64> &pids)
{
    static const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    double seconds = 0;
    for (qint64 pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the parenthesised name: state is field 3, utime 14 and stime 15.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            seconds += double(fields[11].toLongLong() + fields[12].toLongLong()) / ticksPerSecond;
    }
    return seconds;
}

CpuWindow::CpuWindow(QList<qint64> pids)
    : m_pids(std::move(pids)), m_cpuAtStart(cpuSecondsOf(m_pids)), m_start(std::chrono::steady_clock::now())
{
}

double CpuWindow::coresUsed() const
{
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    return wall > 0 ? (cpuSecondsOf(m_pids) - m_cpuAtStart) / wall : 0;
}

}  // namespace zarvo::bench
