#pragma once

#include "platform/linux/linux_desktop_channel.h"
#include "platform/linux/native_event_sink.h"

#include <memory>

namespace zarvo::wayland {

class WaylandDesktop;

// The desktop methods of a Wayland session, beside the X11 ones under the same names.
void addWaylandInputMethods(NativeMethods &methods, const std::shared_ptr<WaylandDesktop> &desktop);
void addWaylandScreenMethods(NativeMethods &methods, const std::shared_ptr<WaylandDesktop> &desktop);
void addWaylandCaptureMethods(NativeMethods &methods, const std::shared_ptr<WaylandDesktop> &desktop,
                              NativeEventSink emitEvent);

}  // namespace zarvo::wayland
