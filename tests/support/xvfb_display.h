#pragma once

#include "throwaway_user.h"

#include <QProcess>
#include <QString>

#include <memory>

namespace zarvo::test {

// A private X server for one test: Xvfb picks a free display number itself (-displayfd), runs with
// -noreset, and is stopped with the object. Tests never touch the caller's display. `serverArguments` are
// added to the command line (e.g. "-auth FILE").
//
// The server runs as a desktop user, as a rootless Xorg (GDM's), Xvfb, Xvnc or xrdp session does, so that
// a root client shares with it only what such a server lets it; root runs it only where a test asks.
class XvfbDisplay {
public:
    enum class RunBy {
        AUser,  // a throw-away user of its own
        Root,   // as a display manager's Xorg without kernel mode setting
    };

    explicit XvfbDisplay(int width = 1280, int height = 800, const QStringList &serverArguments = {},
                         RunBy runBy = RunBy::AUser);
    // Run by `user`, who outlives the object (a login's own user).
    XvfbDisplay(int width, int height, const QStringList &serverArguments, const ThrowawayUser &user);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    bool running() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }  // ":93"
    uint serverUid() const { return m_user ? m_user->uid() : 0; }
    qint64 processId() const { return m_server.processId(); }
    // Ends the server at once (SIGKILL), as a crash would: its clients lose their connection.
    void kill();
    // The same, with the display number kept taken while this object lives. Servers started with
    // -displayfd, as every test's is, write no lock file: they take the lowest number whose socket name
    // is free. So this process binds the server's abstract socket name the moment it is released.
    void killKeepingDisplay();
    // A new server on the same display, with the same size and arguments, as a display manager starts
    // one after a crash. False when it did not come up.
    bool restart();

private:
    // Starts the server on `display` ("" for a free one) and answers the display it listens on.
    QString start(const QString &display);

    std::unique_ptr<ThrowawayUser> m_ownUser;
    const ThrowawayUser *m_user = nullptr;  // null: root
    QProcess m_server;
    QStringList m_arguments;
    QString m_name;
    int m_heldName = -1;  // a socket holding the dead server's name, never listening
};

}  // namespace zarvo::test
