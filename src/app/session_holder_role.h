#pragma once

#include <optional>

namespace zarvo {

// The command-line argument that starts the session holder role, with the number of the descriptor of
// its socket to the service: "--waylandSessionHolder=3".
inline constexpr char kSessionHolderArgument[] = "--waylandSessionHolder=";

// The descriptor named by the holder's argument when the command line asks for that role (-1 when the
// number is not an integer).
std::optional<int> sessionHolderChannel(int argc, char *argv[]);

// Runs the session holder (a small process of its own: no window, no store, no bridge) until it is
// done; answers the process's exit code.
int runSessionHolder(int argc, char *argv[], int channel);

}  // namespace zarvo
