#pragma once

#include "holder_protocol.h"
#include "platform/linux/monitor_layout.h"

#include <QList>

#include <optional>

namespace zarvo::wayland {

// The monitors of a holder's session as the program lists them for X: left to right, then top to
// bottom (the compositor's session names no primary), the position being the id, named by connector.
QList<Monitor> monitorsOf(const SessionDescription &session);

// A move of the pointer to the fractions (`x`, `y`, each clamped to 0..1) of monitor `screenId` of
// monitorsOf(session), as the X path places it: on that monitor's stream, in its pixels. None when
// there is no such monitor.
std::optional<PointerMotion> pointerMotionOn(const SessionDescription &session, int screenId, double x, double y);

}  // namespace zarvo::wayland
