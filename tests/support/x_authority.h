#pragma once

#include <QString>

namespace zarvo::test {

// A fresh MIT-MAGIC-COOKIE-1: 16 random bytes as 32 hex digits.
QString newXCookie();

// Adds the cookie for `display` (":93") to an X authority file, creating it (mode 0600) if need be.
// The cookie goes to xauth on its standard input, never on a command line. Throws std::runtime_error
// when xauth fails.
void addXCookie(const QString &file, const QString &display, const QString &cookie);

// This test process's own X clients (scenes, recording windows, xrandr, xclip) authenticate with a
// private file named by XAUTHORITY from the first call on; every cookie-protected display a test runs
// is added to it, and removed when that display goes.
void trustDisplayInThisProcess(const QString &display, const QString &cookie);
void forgetDisplayInThisProcess(const QString &display);

}  // namespace zarvo::test
