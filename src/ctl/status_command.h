#pragma once

#include <QCoroTask>
#include <QStringList>

namespace zarvo::ctl {

// status: reads the status file the agent's service process keeps in its state folder and checks that
// the process that wrote it still runs. Exits with 1 when the service is not running.
QCoro::Task<int> statusCommand(QStringList arguments);

}  // namespace zarvo::ctl
