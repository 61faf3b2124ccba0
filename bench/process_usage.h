#pragma once

#include <QList>

#include <chrono>

namespace zarvo::bench {

// User plus system CPU seconds the processes have used so far, from /proc/<pid>/stat (a process that
// is gone counts 0).
double cpuSecondsOf(const QList<qint64> &pids);

// The share of one core the processes used over a wall-clock window (1.0 = one core busy).
class CpuWindow {
public:
    explicit CpuWindow(QList<qint64> pids);
    double coresUsed() const;

private:
    QList<qint64> m_pids;
    double m_cpuAtStart;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace zarvo::bench
