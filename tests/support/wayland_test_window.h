#pragma once

#include "user_wayland_desktop.h"

#include <QProcess>
#include <QStringList>

#include <chrono>

namespace zarvo::test {

// A full-screen GTK window in a Wayland login (wayland_test_window.py), run as the desktop's user: red,
// turning blue on a left click, and printing each event it gets as a line ("MOTION 200.0 150.0",
// "BUTTON press 1 …", "KEY press 97 a", "SCROLL smooth …", "COLOR blue"), and on F5 the clipboard's
// text ("CLIPBOARD <length> <first 60 characters>"). Ends with the object.
class WaylandTestWindow {
public:
    explicit WaylandTestWindow(const UserWaylandDesktop &desktop);
    ~WaylandTestWindow();
    WaylandTestWindow(const WaylandTestWindow &) = delete;
    WaylandTestWindow &operator=(const WaylandTestWindow &) = delete;

    // Pumps the event loop until `count` lines starting with `prefix` have come since the last clear();
    // false when they do not come in time.
    bool waitForLine(const QString &prefix, int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The lines so far, for failure messages.
    QString lines() const { return m_lines.join(QLatin1Char('\n')); }
    void clear() { m_lines.clear(); }

private:
    void read();

    QProcess m_process;
    QByteArray m_partial;
    QStringList m_lines;
};

}  // namespace zarvo::test
