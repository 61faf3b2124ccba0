#pragma once

#include <QtGlobal>

namespace zarvo {

// Counts events that anyone outside can cause and picks the few worth a trace line: the 1st, 2nd, 4th,
// 8th, … so that a flood cannot flood the log.
class ThinnedCount {
public:
    // Counts one more; true when this one is to be traced.
    bool add()
    {
        ++m_count;
        return (m_count & (m_count - 1)) == 0;
    }
    qint64 count() const { return m_count; }

private:
    qint64 m_count = 0;
};

}  // namespace zarvo
