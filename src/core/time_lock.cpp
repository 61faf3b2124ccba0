#include "time_lock.h"

#include "clock.h"

#include <QHash>

namespace zarvo {

namespace {
QHash<QString, qint64> &lockTable()
{
    static QHash<QString, qint64> table;
    return table;
}
}  // namespace

bool useLock(const QString &name, qint64 ms)
{
    auto &table = lockTable();
    const qint64 now = Clock::instance().nowMs();
    const auto taken = table.constFind(name);
    if (taken != table.cend() && now - *taken < ms)
        return true;
    table.insert(name, now);
    return false;
}

void resetLocksForTesting()
{
    lockTable().clear();
}

}  // namespace zarvo
