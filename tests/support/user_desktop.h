#pragma once

#include "logind_stand_in.h"
#include "throwaway_user.h"
#include "user_pulse_server.h"
#include "xvfb_display.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace zarvo::test {

// A graphical login of a throw-away user, as a display manager leaves it: an Xvfb run by the user (as
// GDM's rootless Xorg is) that lets in only clients with its cookie (the user's copy of it is in the user's runtime
// folder, the user's own), a session leader running as the user with DISPLAY and XAUTHORITY, and the user's PulseAudio.
// This test process's own X clients get the cookie too (XAUTHORITY). Nothing here tells logind: see loginSession().
// Throws std::runtime_error when a part does not start; stopped with the object.
class UserDesktop {
public:
    explicit UserDesktop(int width = 1280, int height = 800);
    ~UserDesktop();
    UserDesktop(const UserDesktop &) = delete;
    UserDesktop &operator=(const UserDesktop &) = delete;

    const ThrowawayUser &user() const { return m_user; }
    QString display() const { return m_xvfb->name(); }
    QString xauthority() const;  // the user's cookie file
    // The X server's pid.
    qint64 displayServer() const { return m_xvfb->processId(); }
    qint64 sessionLeader() const { return m_leader.processId(); }
    const UserPulseServer &sound() const { return *m_pulse; }
    UserPulseServer &sound() { return *m_pulse; }
    // The X server crashes (SIGKILL): every client of the desktop loses its connection.
    void killDisplay() { m_xvfb->kill(); }
    // The X server starts again on the same display, with the same cookie; false when it did not.
    bool restartDisplay() { return m_xvfb->restart(); }

    // This desktop as logind would describe its session `id`.
    LoginSession loginSession(const QString &id) const;
    // The environment of a program the user runs on this desktop.
    QProcessEnvironment environment() const;
    // Runs a short command as the user on this desktop and answers its standard output ("" on failure).
    QString outputAsUser(const QString &program, const QStringList &arguments) const;

private:
    ThrowawayUser m_user;
    QTemporaryDir m_serverAuthority;
    std::unique_ptr<XvfbDisplay> m_xvfb;
    QProcess m_leader;
    std::unique_ptr<UserPulseServer> m_pulse;
};

}  // namespace zarvo::test
