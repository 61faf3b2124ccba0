#pragma once

#include <QString>

namespace zarvo {

// Named throttle: true (locked, skip the operation) when `name` was taken less than `ms` ago; otherwise
// takes it now and answers false. A locked answer does not renew the lock.
bool useLock(const QString &name, qint64 ms);

// Forgets every lock (tests only).
void resetLocksForTesting();

}  // namespace zarvo
