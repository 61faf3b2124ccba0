#pragma once

#include <QString>
#include <QVariantMap>

namespace zarvo {

enum class ProcessRole {
    Service,       // the system service: bridge server, UI launch, remote sessions
    Ui,            // the user's window, launched by the service with --hide=1
    Registration,  // a plain start by the user: register the service and exit
};

// Only the system-account answer and `hide` decide; exactly 1 selects the UI.
ProcessRole decideRole(bool runningAsSystem, int hide);

// Whether the command line asked for the hidden UI: `hide` (-1 when absent) is exactly 1. Throws
// std::invalid_argument when `hide` is not an integer.
bool startedHidden(const QVariantMap &args);

// The integer of an argument the way start-up reads it: optional sign and decimal digits, nothing
// else. Throws std::invalid_argument otherwise.
int parseArgumentInteger(const QString &name, const QString &text);

}  // namespace zarvo
