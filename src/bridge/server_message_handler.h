#pragma once

#include <QCoroTask>
#include <QString>

namespace zarvo {

// The service process's handler of one frame from the UI process: logs it (credentials masked) and
// carries out its message. `senderUid` is the user the sending process runs as, as the kernel told
// admission: an account it hands over is that user's. Never throws: a failure is logged and the steps
// already done stay done.
QCoro::Task<> handleBridgeServerFrame(QString frame, uint senderUid);

}  // namespace zarvo
