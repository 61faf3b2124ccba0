#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

// The names of GNOME's compositor on the session bus and the calls its remote-desktop code shares.
namespace zarvo::wayland::mutter {

inline constexpr char kRemoteDesktop[] = "org.gnome.Mutter.RemoteDesktop";
inline constexpr char kRemoteDesktopPath[] = "/org/gnome/Mutter/RemoteDesktop";
inline constexpr char kRemoteDesktopSession[] = "org.gnome.Mutter.RemoteDesktop.Session";
inline constexpr char kScreenCast[] = "org.gnome.Mutter.ScreenCast";
inline constexpr char kScreenCastPath[] = "/org/gnome/Mutter/ScreenCast";
inline constexpr char kScreenCastSession[] = "org.gnome.Mutter.ScreenCast.Session";
inline constexpr char kScreenCastStream[] = "org.gnome.Mutter.ScreenCast.Stream";

inline QString name(const char *text)
{
    return QString::fromLatin1(text);
}

}  // namespace zarvo::wayland::mutter

namespace zarvo::wayland {

// The compositor refused or does not offer what the session needs; the text says which, for the
// trace and the viewer.
class MutterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A method call to the compositor, answered within 5 s. Throws MutterError with its answer, or saying
// that the bus has no such service (another compositor than GNOME's).
QCoro::Task<QDBusMessage> callMutter(QDBusConnection bus, QString service, QString path, QString interface,
                                     QString method, QVariantList arguments);
// A property of one of the compositor's objects. Throws MutterError.
QCoro::Task<QVariant> mutterProperty(QDBusConnection bus, QString service, QString path, QString interface,
                                     QString name);
// The connectors of the monitors the layout shows (DisplayConfig's logical monitors), at most
// kMaxStreams. Throws MutterError, also when it shows none.
QCoro::Task<QStringList> shownConnectors(QDBusConnection bus);
// Where the monitor of a screen-cast stream lies in the layout. Throws MutterError.
QCoro::Task<QRect> streamGeometry(QDBusConnection bus, QString streamPath);

}  // namespace zarvo::wayland
