#pragma once

#include <QProcess>
#include <QString>

namespace zarvo::test {

// A private X server for one test: Xvfb picks a free display number itself (-displayfd), runs with
// -noreset, and is stopped with the object. Tests never touch the caller's display. `serverArguments` are
// added to the command line (e.g. "-auth FILE").
class XvfbDisplay {
public:
    explicit XvfbDisplay(int width = 1280, int height = 800, const QStringList &serverArguments = {});
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    bool running() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }  // ":93"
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

    QProcess m_server;
    QStringList m_arguments;
    QString m_name;
    int m_heldName = -1;  // a socket holding the dead server's name, never listening
};

}  // namespace zarvo::test
