#pragma once

#include <QString>

#include <optional>

namespace zarvo {

// The desktop session the agent serves: the active session of seat0 as logind describes it, or, for a
// process that has a display of its own (the UI process, a development run), that display.
struct DesktopSession {
    QString id;  // logind's session id; empty for a process's own display
    QString user;
    uint uid = 0;
    QString home;         // from the account database
    QString display;      // ":0"; empty for a session without X (a text console, Wayland without Xwayland)
    QString type;         // "x11", "wayland", "tty", ...
    QString runtimePath;  // the user's runtime directory ("/run/user/1000")
    bool remote = false;

    // A local X11 session with its display, or a local Wayland session with its runtime folder (whether
    // its compositor lets itself be driven is known only once asked).
    bool servable() const;
    // Why the agent cannot work in this session ("" when it can), for traces and the viewer.
    QString unservableReason() const;
    // The user's PulseAudio or PipeWire-Pulse socket, as a server address.
    QString soundServer() const;
    // The user's PulseAudio cookie (PipeWire-Pulse needs none; the file may not exist).
    QString soundCookieFile() const;

    bool sameAs(const DesktopSession &other) const;
};

// Why there is nothing to serve when no session is active.
QString noDesktopSessionReason();

// The X authority file a process of `uid` on `display` uses, read from the environment of the user's
// own processes; the user's ~/.Xauthority when none says. Empty when neither exists.
QString findXAuthority(uint uid, const QString &display, const QString &home);

}  // namespace zarvo
