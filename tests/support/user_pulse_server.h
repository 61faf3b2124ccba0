#pragma once

#include "throwaway_user.h"

#include <QProcess>
#include <QString>

namespace zarvo::test {

// A desktop user's own PulseAudio, as a login starts it: run as the user, its socket in the user's
// runtime folder (<runtime>/pulse/native), clients let in with the cookie it keeps in
// ~/.config/pulse/cookie; one null sink ("zarvo_null", the default sink; its monitor is the default
// source). Stopped with the object.
class UserPulseServer {
public:
    explicit UserPulseServer(const ThrowawayUser &user);
    ~UserPulseServer();
    UserPulseServer(const UserPulseServer &) = delete;
    UserPulseServer &operator=(const UserPulseServer &) = delete;

    bool running() const { return m_ready; }
    QString server() const;      // "unix:<runtime>/pulse/native"
    QString cookieFile() const;  // "<home>/.config/pulse/cookie"
    // What the server wrote, for failure messages.
    QString log() const;
    // Ends the server at once (SIGKILL), as a crash would: its clients lose their connection.
    void kill();

private:
    QString m_socket;
    QString m_cookie;
    QString m_logFile;
    QProcess m_daemon;
    bool m_ready = false;
};

}  // namespace zarvo::test
