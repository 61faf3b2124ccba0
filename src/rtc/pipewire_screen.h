#pragma once

#include "core/unique_fd.h"

#include <gst/gst.h>

#include <QtGlobal>

#include <vector>

namespace zarvo::rtc {

// The capture elements of one monitor of a Wayland session: the compositor's PipeWire stream `node`,
// read through a PipeWire connection handed over as a descriptor (the service cannot open the user's
// PipeWire itself in the general case, and the holder in the session can), then I420 frames in system
// memory, as the X11 capture hands them to the encoder chain. The source element owns `pipewire` from
// now on and closes it when it goes. The compositor sends a frame only when the picture changes.
// Throws MediaError when the PipeWire element is missing.
std::vector<GstElement *> pipewireScreenElements(UniqueFd pipewire, quint32 node);

}  // namespace zarvo::rtc
