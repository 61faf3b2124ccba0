#pragma once

#include <QCoroTask>
#include <QString>

namespace zarvo {

// Sends a native call on its way without waiting; its result and failures are not observed.
void issue(QCoro::Task<> call);

// Waits at most 5 s for a native call. A native error is printed as "<name>-错误: '<message>'" and
// swallowed; the time-out and any other error go on to the caller.
QCoro::Task<> awaitNative(QCoro::Task<> call, QString name);

}  // namespace zarvo
