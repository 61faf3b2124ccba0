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
    // A new server on the same display, with the same size and arguments, as a display manager starts
    // one after a crash. False when it did not come up.
    bool restart();

private:
    // Starts the server on `display` ("" for a free one) and answers the display it listens on.
    QString start(const QString &display);

    QProcess m_server;
    QStringList m_arguments;
    QString m_name;
};

}  // namespace zarvo::test
