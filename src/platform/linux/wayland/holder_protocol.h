#pragma once

#include "core/json.h"

#include <QList>
#include <QRect>
#include <QString>

#include <stdexcept>
#include <variant>

// What the service and the session holder say to each other over their socket (holder_socket.h): one
// JSON object per packet, with a "type". The holder runs as the desktop's user, so the service checks
// everything it gets from it as outside input; the holder checks what the service asks just as well.
namespace zarvo::wayland {

// A message that is not one of ours, or carries a value out of range.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The screen-cast stream of one monitor: its PipeWire node and where the monitor lies in the layout.
struct MonitorStream {
    QString connector;  // "Meta-0", "DP-1"
    quint32 node = 0;
    QRect geometry;  // logical pixels
    bool operator==(const MonitorStream &) const = default;
};

// The holder's remote-desktop session, started: the compositor's interface versions and one stream per
// monitor.
struct SessionDescription {
    int remoteDesktopVersion = 0;
    int screenCastVersion = 0;
    QList<MonitorStream> streams;
    bool operator==(const SessionDescription &) const = default;
};

// Requests of the service. Input goes to the compositor in the order it is sent.
struct PipeWireRemoteRequest {  // a new connection to the session's PipeWire, as a descriptor
    bool operator==(const PipeWireRemoteRequest &) const = default;
};
struct PointerMotion {  // to a point of a monitor, in its stream's pixels
    QString connector;
    double x = 0;
    double y = 0;
    bool operator==(const PointerMotion &) const = default;
};
struct PointerButton {  // evdev button code (BTN_LEFT 0x110 ...)
    int code = 0;
    bool pressed = false;
    bool operator==(const PointerButton &) const = default;
};
struct PointerScroll {  // smooth scrolling in pixels; `finish` ends a scroll sequence
    double dx = 0;
    double dy = 0;
    bool finish = false;
    bool operator==(const PointerScroll &) const = default;
};
struct PointerScrollSteps {  // wheel clicks on one axis
    bool horizontal = false;
    int steps = 0;
    bool operator==(const PointerScrollSteps &) const = default;
};
struct KeyboardKey {  // evdev key code, so that the session's keyboard layout applies
    int code = 0;
    bool pressed = false;
    bool operator==(const KeyboardKey &) const = default;
};
struct ClipboardText {  // the session's clipboard offers this text; its UTF-8 bytes ride in a sealed memfd
    qint64 bytes = 0;
    bool operator==(const ClipboardText &) const = default;
};
// A still picture of the monitors: a screen cast of its own (whose streams start with a frame, unlike
// the running ones for a new reader), until StillPictureDone or the holder's time limit.
struct StillPictureRequest {
    bool operator==(const StillPictureRequest &) const = default;
};
struct StillPictureDone {
    bool operator==(const StillPictureDone &) const = default;
};
using HolderRequest =
    std::variant<PipeWireRemoteRequest, PointerMotion, PointerButton, PointerScroll, PointerScrollSteps, KeyboardKey,
                 ClipboardText, StillPictureRequest, StillPictureDone>;

// What the holder tells the service: its session is ready, or it ended (with why), or here is the
// PipeWire connection asked for (the descriptor rides with the packet; without one, `error` says why).
struct SessionReady {
    SessionDescription session;
};
struct SessionEnded {
    QString reason;
};
struct PipeWireRemoteReply {
    QString error;  // empty when the packet carries the descriptor
};
// The still picture's streams, with a PipeWire connection to read them on riding along; without one,
// `error` says why.
struct StillPictureReply {
    QList<MonitorStream> streams;
    QString error;
};
using HolderEvent = std::variant<SessionReady, SessionEnded, PipeWireRemoteReply, StillPictureReply>;

Json encodeRequest(const HolderRequest &request);
HolderRequest decodeRequest(const Json &message);
Json encodeEvent(const HolderEvent &event);
HolderEvent decodeEvent(const Json &message);

// Bounds of what either side accepts.
inline constexpr int kMaxStreams = 16;
inline constexpr int kMaxConnectorLength = 64;
inline constexpr int kMaxReasonLength = 500;
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int kMaxLayoutOffset = 65536;
inline constexpr int kFirstButtonCode = 0x110;  // BTN_LEFT
inline constexpr int kLastButtonCode = 0x117;   // BTN_TASK
inline constexpr int kLastKeyCode = 0x2ff;      // KEY_MAX
inline constexpr int kMaxScrollSteps = 100;
inline constexpr double kMaxScrollDistance = 10000;
inline constexpr qint64 kMaxClipboardBytes = qint64(16) * 1024 * 1024;

}  // namespace zarvo::wayland
