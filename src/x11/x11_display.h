#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

struct _XDisplay;

namespace zarvo {

struct XAuthCookie {
    QByteArray name;  // "MIT-MAGIC-COOKIE-1"
    QByteArray data;
};

struct DisplayCloser {
    void operator()(_XDisplay *display) const;
};

// An X connection opened by this program. A protocol error on it never ends the process (Xlib's default
// handler would), and a server that goes away marks it lost instead of exiting.
using DisplayHandle = std::unique_ptr<_XDisplay, DisplayCloser>;

// Opens the display `name` with `cookie` when one is given, else with the usual XAUTHORITY lookup. The
// authorization stays Xlib's default for later connections of the process (every connection goes to the
// one display the agent serves). Null when the server cannot be reached or refuses. Safe from any thread.
DisplayHandle openDisplay(const QByteArray &name, const std::optional<XAuthCookie> &cookie);

// Opens the display `name` with the authorization the last openDisplay left in place: how the media
// layer reaches the display the agent serves without knowing its cookie.
DisplayHandle openServedDisplay(const QByteArray &name);

// True once the server of this connection has gone away; later requests on it return at once.
bool displayLost(_XDisplay *display);

// Records the protocol errors of one of this program's connections while it lives.
class XErrorTrap {
public:
    explicit XErrorTrap(_XDisplay *display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap &) = delete;
    XErrorTrap &operator=(const XErrorTrap &) = delete;

    // Waits until the server has handled every request so far; the first error code since the trap
    // began, 0 when there was none.
    int firstError();

private:
    _XDisplay *m_display;
};

}  // namespace zarvo
