#pragma once

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace zarvo {

// The local user's active X11 session, where the UI process belongs.
struct GraphicalSession {
    QString user;
    uint uid = 0;
    QString display;        // ":0"
    QString xauthority;     // may be empty when the server needs none
};

// Asks logind for the active local graphical session and finds its X authority file. Nothing when no
// user is logged in graphically.
QCoro::Task<std::optional<GraphicalSession>> findActiveGraphicalSession();

// The X authority a process of `uid` on `display` uses, read from the environment of the user's own
// processes; the user's ~/.Xauthority when none says.
QString findXAuthority(uint uid, const QString &display, const QString &home);

}  // namespace zarvo
