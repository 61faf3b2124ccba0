#pragma once

class QProcess;

namespace zarvo::test {

// Ends a server a test started: SIGTERM, SIGKILL when it is still there after five seconds.
void endChildProcess(QProcess &process);

// Makes `process`, once started, get SIGKILL when the test process dies, so that a test that crashes
// leaves no server behind. Before start(); startAsUser does it for the processes it starts.
void endWithTheTest(QProcess &process);

}  // namespace zarvo::test
