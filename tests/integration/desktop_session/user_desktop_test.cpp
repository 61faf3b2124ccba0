// A throw-away user's graphical login: who may use its X display and its sound server, and what is
// left of the user afterwards.
#include "user_desktop.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <pwd.h>

namespace zarvo {
namespace {

bool xClientGetsIn(const QString &display, const QString &xauthority)
{
    QProcess xdpyinfo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XAUTHORITY", xauthority);
    xdpyinfo.setProcessEnvironment(environment);
    xdpyinfo.start("xdpyinfo", {"-display", display});
    return xdpyinfo.waitForFinished(10000) && xdpyinfo.exitCode() == 0;
}

// pactl as root, with the user's cookie or without one.
bool soundServerAnswers(const test::UserPulseServer &sound, const QString &cookie)
{
    QProcess pactl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", sound.server());
    environment.insert("PULSE_COOKIE", cookie);
    pactl.setProcessEnvironment(environment);
    pactl.setProcessChannelMode(QProcess::MergedChannels);
    pactl.start("pactl", {"info"});
    return pactl.waitForFinished(10000) && pactl.exitCode() == 0 &&
           pactl.readAll().contains("Default Sink: zarvo_null");
}

QByteArray environmentOf(qint64 pid)
{
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    return environ.open(QIODevice::ReadOnly) ? environ.readAll() : QByteArray();
}

class UserDesktopTest : public testing::Test {
protected:
    test::UserDesktop desktop;
};

TEST_F(UserDesktopTest, OnlyClientsWithTheCookieGetIntoTheDisplay)
{
    const QFileInfo cookie(desktop.xauthority());
    EXPECT_EQ(cookie.ownerId(), desktop.user().uid());
    EXPECT_EQ(cookie.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_TRUE(xClientGetsIn(desktop.display(), desktop.xauthority()));
    EXPECT_FALSE(xClientGetsIn(desktop.display(), "/dev/null"));
    // This process's own clients have it too.
    Display *mine = XOpenDisplay(desktop.display().toLocal8Bit().constData());
    EXPECT_NE(mine, nullptr);
    if (mine)
        XCloseDisplay(mine);
    // And so do the user's.
    EXPECT_TRUE(desktop.outputAsUser("xdpyinfo", {}).contains("name of display:    " + desktop.display()));
}

TEST_F(UserDesktopTest, TheSessionLeaderRunsAsTheUserWithTheDisplayAndItsCookie)
{
    ASSERT_GT(desktop.sessionLeader(), 0);
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1").arg(desktop.sessionLeader())).ownerId(), desktop.user().uid());
    const QList<QByteArray> environment = environmentOf(desktop.sessionLeader()).split('\0');
    EXPECT_TRUE(environment.contains("DISPLAY=" + desktop.display().toLocal8Bit()));
    EXPECT_TRUE(environment.contains("XAUTHORITY=" + desktop.xauthority().toLocal8Bit()));
    EXPECT_EQ(desktop.loginSession("c3").leader, desktop.sessionLeader());
}

TEST_F(UserDesktopTest, RootReachesTheUsersSoundServerOnlyWithTheUsersCookie)
{
    EXPECT_EQ(QFileInfo(desktop.sound().cookieFile()).ownerId(), desktop.user().uid());
    EXPECT_TRUE(soundServerAnswers(desktop.sound(), desktop.sound().cookieFile()));
    EXPECT_FALSE(soundServerAnswers(desktop.sound(), "/dev/null"));
}

TEST(ThrowawayUserTest, NothingOfTheUserIsLeftAndAnAccountOfACrashedRunGoesWithTheNextOne)
{
    QString name;
    QString home;
    {
        test::ThrowawayUser user;
        name = user.name();
        home = user.home();
        EXPECT_TRUE(name.startsWith(test::ThrowawayUser::kNamePrefix));
        EXPECT_EQ(QFileInfo(home).ownerId(), user.uid());
        EXPECT_EQ(QFileInfo(user.runtimeDir()).permissions() & (QFile::ExeGroup | QFile::ExeOther), 0);
    }
    EXPECT_EQ(getpwnam(name.toLocal8Bit().constData()), nullptr);
    EXPECT_FALSE(QFileInfo::exists(home));

    // An account with the prefix that no running test claims, as a crashed run leaves it.
    const QString stale = QString::fromLatin1(test::ThrowawayUser::kNamePrefix) + "stale0";
    ASSERT_EQ(QProcess::execute("useradd", {"--system", "--no-create-home", stale}), 0);
    const test::ThrowawayUser next;
    EXPECT_EQ(getpwnam(stale.toLocal8Bit().constData()), nullptr);
}

}  // namespace
}  // namespace zarvo
