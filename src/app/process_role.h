#pragma once

#include <QString>

namespace zarvo {

enum class ProcessRole {
    Service,       // the system service: bridge server, UI launch, remote sessions
    Ui,            // the user's window, launched by the service with --hide=1
    Registration,  // a plain start by the user: register the service and exit
};

// Only the system-account answer and `hide` decide; exactly 1 selects the UI.
ProcessRole decideRole(bool runningAsSystem, int hide);

// The integer of an argument the way start-up reads it: optional sign and decimal digits, nothing
// else. Throws std::invalid_argument otherwise.
int parseArgumentInteger(const QString &name, const QString &text);

}  // namespace zarvo
