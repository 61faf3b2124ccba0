#pragma once

#include "input_queue.h"
#include "monitor_layout.h"
#include "native_event_sink.h"
#include "x11_session.h"

#include <functional>

namespace zarvo {

// What the desktop subjects share: the session's X connection, the order of injected input, the
// monitor list that pointer positions refer to, and the way out for native events. Event loop only.
struct DesktopContext {
    explicit DesktopContext(NativeEventSink sink) : emitEvent(std::move(sink)) {}

    // The monitors as last read (updateMonitors); read now when never read on this connection.
    QCoro::Task<QList<Monitor>> currentMonitors();
    // Reads the monitors again.
    QCoro::Task<QList<Monitor>> rereadMonitors();

    X11Session x11;
    InputQueue input;
    NativeEventSink emitEvent;
    // Called after each injected input event (the privacy screen keeps the outputs dark with it).
    std::function<void(_XDisplay *display)> afterInput;
    // The connection (x11's generation) found to offer XTEST; 0 before one is.
    quint64 xtestConfirmedOn = 0;

private:
    QList<Monitor> m_monitors;
    quint64 m_monitorsGeneration = 0;
};

}  // namespace zarvo
