// The desktop side's pure rules: wheel notches, received file names, the download folder setting and
// X authority cookies.
#include "platform/linux/download_folder.h"
#include "platform/linux/received_file_writer.h"
#include "platform/linux/session/desktop_session.h"
#include "platform/linux/session_display.h"
#include "platform/linux/wheel_accumulator.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(WheelAccumulator, HundredUnitsANotchWithTheRestKept)
{
    struct Step {
        double delta;
        int notches;
    };
    const Step steps[] = {{40, 0}, {70, 1}, {-30, 0}, {-100, -1}, {-60, 0}, {-20, -1}, {250, 2}, {1e9, 50}, {60, 0}, {40, 1}};
    WheelAccumulator wheel;
    for (const Step &step : steps)
        EXPECT_EQ(wheel.add(step.delta), step.notches) << step.delta;
}

TEST(ReceivedFileNames, OnlyTheLastComponentAndNothingUnusable)
{
    const std::pair<QString, QString> cases[] = {
        {"a.txt", "a.txt"},
        {"dir/sub/a.txt", "a.txt"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Users\\me\\report.pdf", "report.pdf"},
        {"/absolute/name", "name"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"a/..", ""},
        {"dir/", ""},
        {QString("a") + QChar(0) + "b", ""},
        {".hidden", ".hidden"},
    };
    for (const auto &[requested, expected] : cases)
        EXPECT_EQ(safeFileName(requested), expected) << requested.toStdString();
}

TEST(ReceivedFileNames, NumberedBeforeTheExtension)
{
    EXPECT_EQ(numberedFileName("a.txt", 1), "a (1).txt");
    EXPECT_EQ(numberedFileName("archive.tar.gz", 2), "archive.tar (2).gz");
    EXPECT_EQ(numberedFileName("README", 3), "README (3)");
    EXPECT_EQ(numberedFileName(".bashrc", 1), ".bashrc (1)");
}

TEST(UserDirs, DownloadFolderFromTheSettingsFile)
{
    const QString home = "/home/ann";
    const std::pair<QByteArray, QString> cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/ann/Downloads"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n", "/home/ann/Téléchargements"},
        {"XDG_DOWNLOAD_DIR=\"/data/incoming\"", "/data/incoming"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"", "/home/ann/My \"Files\""},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"", "/home/ann"},
        {"XDG_DOWNLOAD_DIR=\"relative/path\"", ""},
        {"XDG_DOWNLOAD_DIR=$HOME/unquoted", ""},
        {"XDG_DOWNLOAD_DIR=\"$HOMEWORK\"", ""},
        {"", ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(downloadDirFromUserDirs(text, home), expected) << text.toStdString();
}

TEST(XAuthority, FindsTheCookieOfTheDisplayNumber)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/Xauthority";
    const QString cookie = "00112233445566778899aabbccddeeff";
    ASSERT_EQ(QProcess::execute("xauth", {"-q", "-f", file, "add", ":7", "MIT-MAGIC-COOKIE-1", cookie}), 0);
    ASSERT_EQ(QProcess::execute("xauth", {"-q", "-f", file, "add", ":12", "MIT-MAGIC-COOKIE-1", QString(32, 'f')}), 0);
    for (const QByteArray display : {":7", ":7.0", "unix:7"}) {
        const auto found = readXAuthCookie(file, display);
        ASSERT_TRUE(found.has_value()) << display.toStdString();
        EXPECT_EQ(found->name, "MIT-MAGIC-COOKIE-1");
        EXPECT_EQ(found->data.toHex(), cookie.toLatin1());
    }
    EXPECT_FALSE(readXAuthCookie(file, ":1").has_value());
    EXPECT_FALSE(readXAuthCookie(file, "").has_value());
    EXPECT_FALSE(readXAuthCookie(folder.path() + "/missing", ":7").has_value());
}

// Only a local X11 session can be captured and driven; everything else is refused with its reason.
TEST(DesktopSession, ServesOnlyALocalX11SessionAndSaysWhyNot)
{
    const struct {
        const char *type;
        const char *display;
        bool remote;
        const char *reason;  // a fragment; empty: servable
    } cases[] = {
        {"x11", ":0", false, ""},
        {"wayland", "", false, "Wayland"},
        {"wayland", ":1", false, "Wayland"},  // Xwayland is not the desktop
        {"tty", "", false, "no X display"},
        {"x11", "", false, "no X display"},
        {"x11", ":0", true, "remote"},
    };
    for (const auto &testCase : cases) {
        DesktopSession session;
        session.type = testCase.type;
        session.display = testCase.display;
        session.remote = testCase.remote;
        SCOPED_TRACE(std::string(testCase.type) + " " + testCase.display);
        EXPECT_EQ(session.servable(), QString(testCase.reason).isEmpty());
        EXPECT_TRUE(session.unservableReason().contains(testCase.reason));
    }
}

TEST(DesktopSession, SoundServerAndCookieAreTheUsers)
{
    DesktopSession session;
    session.runtimePath = "/run/user/1000";
    session.home = "/home/ann";
    EXPECT_EQ(session.soundServer(), "unix:/run/user/1000/pulse/native");
    EXPECT_EQ(session.soundCookieFile(), "/home/ann/.config/pulse/cookie");
    EXPECT_TRUE(DesktopSession{}.soundServer().isEmpty());
}

}  // namespace
}  // namespace zarvo
