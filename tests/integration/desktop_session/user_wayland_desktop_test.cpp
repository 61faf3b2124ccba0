// A throw-away user's GNOME Wayland login: its compositor offers the remote-desktop interfaces on the
// user's own session bus, which only the user's processes may use.
#include "user_wayland_desktop.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// gdbus's text of an "(<int32 N>,)" answer, as a number; 0 when there is none.
int versionOf(const test::UserWaylandDesktop &desktop, const QString &service, const QString &path)
{
    const QString answer =
        desktop.outputAsUser("gdbus", {"call", "--session", "--dest", service, "--object-path", path, "--method",
                                       "org.freedesktop.DBus.Properties.Get", service, "Version"});
    const QRegularExpressionMatch number = QRegularExpression(R"(\(<(?:int32 )?(\d+)>,\))").match(answer);
    return number.hasMatch() ? number.captured(1).toInt() : 0;
}

class UserWaylandDesktopTest : public testing::Test {
protected:
    test::UserWaylandDesktop desktop;
};

TEST_F(UserWaylandDesktopTest, TheCompositorOffersItsRemoteDesktopInterfacesOnTheUsersBus)
{
    EXPECT_GE(versionOf(desktop, "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"), 1);
    EXPECT_GE(versionOf(desktop, "org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast"), 1);
    const QString state = desktop.outputAsUser(
        "gdbus", {"call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                  "/org/gnome/Mutter/DisplayConfig", "--method", "org.gnome.Mutter.DisplayConfig.GetCurrentState"});
    EXPECT_TRUE(state.contains("'1280x720@60.000'")) << state.toStdString();

    for (const qint64 pid : {desktop.compositor(), desktop.sessionLeader()})
        EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1").arg(pid)).ownerId(), desktop.user().uid());
    EXPECT_TRUE(QFileInfo::exists(desktop.user().runtimeDir() + "/" + desktop.waylandDisplay()));
    const test::LoginSession login = desktop.loginSession("c4");
    EXPECT_EQ(login.type, "wayland");
    EXPECT_TRUE(login.display.isEmpty());
}

TEST_F(UserWaylandDesktopTest, RootIsShutOutOfTheUsersSessionBus)
{
    QProcess gdbus;
    gdbus.setProcessChannelMode(QProcess::MergedChannels);
    gdbus.start("gdbus", {"call", "--address", desktop.sessionBusAddress(), "--dest", "org.freedesktop.DBus",
                          "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetId"});
    ASSERT_TRUE(gdbus.waitForFinished(10000));
    EXPECT_NE(gdbus.exitCode(), 0) << gdbus.readAll().toStdString();
}

}  // namespace
}  // namespace zarvo
