#pragma once

#include "desktop_session.h"

#include <QCoroTask>
#include <QDBusConnection>

#include <optional>

namespace zarvo {

// logind's names on the system bus.
namespace logind {
inline constexpr char kService[] = "org.freedesktop.login1";
inline constexpr char kManagerPath[] = "/org/freedesktop/login1";
inline constexpr char kManagerInterface[] = "org.freedesktop.login1.Manager";
inline constexpr char kSeatInterface[] = "org.freedesktop.login1.Seat";
inline constexpr char kSessionInterface[] = "org.freedesktop.login1.Session";
inline constexpr char kUserInterface[] = "org.freedesktop.login1.User";
inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
inline constexpr char kSeat[] = "seat0";
}  // namespace logind

// The object path of seat0. Throws std::runtime_error when logind does not answer.
QCoro::Task<QString> seatPath(QDBusConnection bus);

// The active session of the seat at `seatPath`, described from logind's properties and the account
// database; nothing when no session is active there. Throws std::runtime_error when logind does not answer.
QCoro::Task<std::optional<DesktopSession>> readActiveSession(QDBusConnection bus, QString seatPath);

}  // namespace zarvo
