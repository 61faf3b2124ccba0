// The desktop side's pure rules: wheel notches, received file names, the download folder setting, X
// authority cookies and what a served session is.
#include "core/unique_fd.h"
#include "platform/linux/download_folder.h"
#include "platform/linux/received_file_writer.h"
#include "platform/linux/session/desktop_session.h"
#include "platform/linux/session_display.h"
#include "platform/linux/session_environment.h"
#include "platform/linux/user_files.h"
#include "platform/linux/wheel_accumulator.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <vector>

namespace zarvo {
namespace {

TEST(WheelAccumulator, HundredUnitsANotchWithTheRestKept)
{
    struct Step {
        double delta;
        int notches;
    };
    const Step steps[] = {{40, 0},   {70, 1},  {-30, 0},  {-100, -1}, {-60, 0},
                          {-20, -1}, {250, 2}, {1e9, 50}, {60, 0},    {40, 1}};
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
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
         "/home/ann/Téléchargements"},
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
    QFile authority(file);
    ASSERT_TRUE(authority.open(QIODevice::ReadOnly));
    const QByteArray contents = authority.readAll();
    for (const QByteArray display : {":7", ":7.0", "unix:7"}) {
        const auto found = xauthCookieFrom(contents, display);
        ASSERT_TRUE(found.has_value()) << display.toStdString();
        EXPECT_EQ(found->name, "MIT-MAGIC-COOKIE-1");
        EXPECT_EQ(found->data.toHex(), cookie.toLatin1());
    }
    EXPECT_FALSE(xauthCookieFrom(contents, ":1").has_value());
    EXPECT_FALSE(xauthCookieFrom(contents, "").has_value());
    EXPECT_FALSE(xauthCookieFrom(QByteArray(), ":7").has_value());
    EXPECT_FALSE(xauthCookieFrom(QByteArray(100, '\xff'), ":7").has_value());
}

// Root reads files a desktop user names (an X authority, a sound cookie): each refused quickly, with a
// clear reason, unless it is a small regular file the user could read.
TEST(UserFiles, OnlySmallRegularFilesTheUserCouldRead)
{
    QTemporaryDir folder;
    const QString fifo = folder.path() + "/fifo";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const QString rootOnly = folder.path() + "/root-only";
    QFile secret(rootOnly);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString link = folder.path() + "/link";
    ASSERT_TRUE(QFile::link(rootOnly, link));
    const QString huge = folder.path() + "/huge";
    QFile large(huge);
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(QByteArray(70000, 'x'));
    large.close();
    const QString plain = folder.path() + "/plain";
    QFile small(plain);
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("cookie");
    small.close();
    small.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::WriteOwner);
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ExeOther | QFileDevice::ReadOther);
    const uid_t nobody = 65534;

    const struct {
        QString path;
        const char *reason;  // a fragment; empty: read
    } cases[] = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {huge, "larger than"},
        {rootOnly, "Permission denied"},
        {link, "Permission denied"},
        {folder.path(), "not a regular file"},
        {plain, ""},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        const FileRead read = readFileAsUser(nobody, testCase.path, 65536);
        EXPECT_EQ(read.bytes.has_value(), QString(testCase.reason).isEmpty());
        EXPECT_TRUE(read.error.contains(testCase.reason)) << read.error.toStdString();
    }
    EXPECT_EQ(readFileAsUser(nobody, plain, 65536).bytes, QByteArray("cookie"));
    EXPECT_EQ(readRegularFile(rootOnly, 6).bytes, QByteArray("secret"));  // the process's own rights
    EXPECT_FALSE(readRegularFile(rootOnly, 5).bytes.has_value());
}

// A local X11 session with its display and a local Wayland session with its runtime folder are served;
// everything else is refused with its reason.
TEST(DesktopSession, ServesALocalX11OrWaylandSessionAndSaysWhyNot)
{
    const struct {
        const char *type;
        const char *display;
        const char *runtimePath;
        bool remote;
        const char *reason;  // a fragment; empty: servable
    } cases[] = {
        {"x11", ":0", "", false, ""},
        {"wayland", "", "/run/user/1000", false, ""},
        {"wayland", ":1", "/run/user/1000", false, ""},  // with Xwayland
        {"wayland", "", "", false, "no runtime folder"},
        {"wayland", "", "/run/user/1000", true, "remote"},
        {"tty", "", "/run/user/1000", false, "no X display"},
        {"x11", "", "", false, "no X display"},
        {"x11", ":0", "", true, "remote"},
    };
    for (const auto &testCase : cases) {
        DesktopSession session;
        session.type = testCase.type;
        session.display = testCase.display;
        session.runtimePath = testCase.runtimePath;
        session.remote = testCase.remote;
        SCOPED_TRACE(std::string(testCase.type) + " " + testCase.display);
        EXPECT_EQ(session.servable(), QString(testCase.reason).isEmpty());
        EXPECT_TRUE(session.unservableReason().contains(testCase.reason));
    }
}

// The UI in a Wayland session goes to the compositor's socket: the lowest numbered socket of the runtime
// folder, never its lock file or a plain file of that name.
TEST(SessionEnvironment, AWaylandSessionsProgramsFindTheCompositor)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    std::vector<UniqueFd> sockets;
    const auto listen = [&](const QString &name) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(runtime.filePath(name));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM, 0));
        ASSERT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address), 0)
            << path.constData();
        sockets.push_back(std::move(socket));
    };
    QFile(runtime.filePath("wayland-0.lock")).open(QIODevice::WriteOnly);
    QFile(runtime.filePath("wayland-1")).open(QIODevice::WriteOnly);  // not a socket
    listen("wayland-10");
    listen("wayland-2");
    EXPECT_EQ(waylandDisplayIn(runtime.path()), "wayland-2");

    DesktopSession wayland{.id = "3", .user = "ann", .uid = 1000, .type = "wayland", .runtimePath = runtime.path()};
    const QProcessEnvironment environment = sessionEnvironment(wayland, {}, {});
    EXPECT_EQ(environment.value("WAYLAND_DISPLAY"), "wayland-2");
    EXPECT_EQ(environment.value("QT_QPA_PLATFORM"), "wayland");
    EXPECT_FALSE(environment.contains("DISPLAY"));

    DesktopSession x11{
        .id = "2", .user = "ann", .uid = 1000, .display = ":0", .type = "x11", .runtimePath = runtime.path()};
    const QProcessEnvironment onX = sessionEnvironment(x11, {}, {});
    EXPECT_EQ(onX.value("DISPLAY"), ":0");
    EXPECT_FALSE(onX.contains("WAYLAND_DISPLAY"));
    EXPECT_FALSE(onX.contains("QT_QPA_PLATFORM"));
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
