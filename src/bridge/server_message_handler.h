#pragma once

#include <QCoroTask>
#include <QString>

namespace zarvo {

// The service process's handler of one frame from the UI process: logs it (credentials masked) and
// carries out its message. Never throws: a failure is logged and the steps already done stay done.
QCoro::Task<> handleBridgeServerFrame(QString frame);

}  // namespace zarvo
