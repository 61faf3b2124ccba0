#pragma once

namespace zarvo::bench {

// A benchmark program's main: runs `run` inside a Qt application with the agent's own console lines
// silenced (they would drown the figures), and reports a failure the run did not expect instead of
// leaving it to terminate(). Answers the exit code.
int runBenchmark(const char *name, int argc, char **argv, int (*run)(int &argc, char **argv));

}  // namespace zarvo::bench
