#pragma once

#include "desktop_session.h"

#include <QCoroTask>

#include <optional>

namespace zarvo {

// Points the sound capture (PulseAudio's client library, which learns its server and cookie only from
// the environment) at the served session's PulseAudio or PipeWire-Pulse socket. The user's cookie is
// read with the user's rights and copied into a file of the service's own, so the library never opens
// a file the user chose. No session: the variables go.
QCoro::Task<> useSoundServerOf(std::optional<DesktopSession> session);

}  // namespace zarvo
