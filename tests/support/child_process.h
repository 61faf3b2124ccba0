#pragma once

class QProcess;

namespace zarvo::test {

// Ends a server a test started: SIGTERM, SIGKILL when it is still there after five seconds.
void endChildProcess(QProcess &process);

}  // namespace zarvo::test
