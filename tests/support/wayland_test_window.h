#pragma once

#include "user_wayland_desktop.h"

#include <QProcess>
#include <QStringList>

#include <chrono>

namespace zarvo::test {

// A full-screen GTK window in a Wayland login (wayland_test_window.py), run as the desktop's user: red,
// turning blue on a left click, and printing each event it gets as a line ("MOTION 200.0 150.0",
// "BUTTON press 1 …", "KEY press 97 a", "SCROLL smooth …", "COLOR blue"), and on F5 the clipboard's
// text ("CLIPBOARD <length> <first 60 characters>"). `script` runs another window of this kind instead (a
// GTK script in the source tree that prints lines and may take commands on its standard input). Ends
// with the object.
class WaylandTestWindow {
public:
    explicit WaylandTestWindow(const UserWaylandDesktop &desktop,
                               const QString &script = QStringLiteral(ZARVO_SOURCE_DIR
                                                                      "/tests/support/wayland_test_window.py"));
    ~WaylandTestWindow();
    WaylandTestWindow(const WaylandTestWindow &) = delete;
    WaylandTestWindow &operator=(const WaylandTestWindow &) = delete;

    // Pumps the event loop until `count` lines starting with `prefix` have come since the last clear();
    // false when they do not come in time.
    bool waitForLine(const QString &prefix, int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The lines so far, for failure messages.
    QString lines() const { return m_lines.join(QLatin1Char('\n')); }
    // The lines so far that start with `prefix`.
    QStringList linesStartingWith(const QString &prefix) const;
    void clear() { m_lines.clear(); }
    // Writes a command line to the window's standard input.
    void send(const QByteArray &line);

private:
    void read();

    QProcess m_process;
    QByteArray m_partial;
    QStringList m_lines;
};

}  // namespace zarvo::test
