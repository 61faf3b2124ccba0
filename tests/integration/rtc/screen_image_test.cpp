// The three ways to the pixels of an X server, on servers run as people really have them.
#include "desktop_scene.h"
#include "test_environment.h"
#include "x11/screen_feed.h"
#include "x11/screen_image.h"
#include "x11/x11_display.h"
#include "xvfb_display.h"

#include <QFile>

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kGreen = 0x00ff00;
constexpr unsigned kYellow = 0xffff00;

unsigned pixelAt(const char *pixels, int stride, int x, int y)
{
    return *reinterpret_cast<const std::uint32_t *>(pixels + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4) &
           0xffffff;
}

// The System V segments of `bytes` bytes that this process made, as /proc lists them: "uid mode" of
// each, the mode in octal.
std::vector<std::string> segmentsOfSize(std::size_t bytes)
{
    QFile table(QStringLiteral("/proc/sysvipc/shm"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::string> found;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray &line : lines.mid(1)) {
        // key shmid perms size cpid lpid nattch uid gid cuid cgid ...
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields[3].toULongLong() == bytes && fields[4].toLongLong() == getpid())
            found.push_back(fields[7].toStdString() + ' ' +
                            QString::number(fields[2].toInt(nullptr, 8) & 0777, 8).toStdString());
    }
    return found;
}

struct PathCase {
    const char *name;
    test::XvfbDisplay::RunBy runBy;
    QStringList serverArguments;
    const char *allowedPath;  // ZARVODESK_X_IMAGE_PATH, "" for none
    ImagePath expected;
};

// A 640x480 server as the case runs it, with a green area at (100, 100) of 200x100.
class ScreenImagePathTest : public zarvo::test::AgentTest, public testing::WithParamInterface<PathCase> {
protected:
    ScreenImagePathTest()
        : xvfb(640, 480, GetParam().serverArguments, GetParam().runBy), scene(xvfb.name()),
          area(scene.addArea(QRect(100, 100, 200, 100), kGreen))
    {
        if (*GetParam().allowedPath)
            allowed.emplace("ZARVODESK_X_IMAGE_PATH", QString::fromLatin1(GetParam().allowedPath));
    }
    void SetUp() override { ASSERT_TRUE(xvfb.running()); }

    test::XvfbDisplay xvfb;
    rtc::test::DesktopScene scene;
    int area;
    std::optional<test::ScopedEnv> allowed;
};

// Whoever runs the server, the picture comes, by the fastest path the server allows, and a grab of a
// few rows changes only those rows.
TEST_P(ScreenImagePathTest, ThePictureComesByTheFastestPathTheServerAllows)
{
    const PathCase &path = GetParam();

    const DisplayHandle display = openDisplay(xvfb.name().toLatin1(), std::nullopt);
    ASSERT_TRUE(display);
    const OpenedScreenImage opened = openScreenImage(display.get(), 640, 480);
    ASSERT_TRUE(opened.image) << opened.reason.toStdString();
    EXPECT_EQ(opened.path, path.expected) << opened.description().toStdString();
    EXPECT_EQ(opened.reason.isEmpty(), false) << "the trace says why this path";
    ASSERT_TRUE(opened.image->grab(0, 0));
    EXPECT_EQ(pixelAt(opened.image->pixels(), opened.image->bytesPerLine(), 150, 150), kGreen);

    scene.fill(area, kYellow);
    ASSERT_TRUE(opened.image->grabRows(0, 0, 120, 10));
    EXPECT_EQ(pixelAt(opened.image->pixels(), opened.image->bytesPerLine(), 150, 125), kYellow);
    EXPECT_EQ(pixelAt(opened.image->pixels(), opened.image->bytesPerLine(), 150, 150), kGreen)
        << "rows not grabbed keep what they held";

    if (path.expected == ImagePath::SharedSegment) {
        const auto bytes = std::size_t(opened.image->bytesPerLine()) * 480;
        EXPECT_EQ(segmentsOfSize(bytes), std::vector<std::string>{std::to_string(xvfb.serverUid()) + " 600"})
            << "the segment is the server's user's and nobody else's";
    }
}

// The screen feed on each path: damage brings only the rows that changed.
TEST_P(ScreenImagePathTest, TheFeedBringsTheChangedRowsOnEveryPath)
{
    const PathCase &path = GetParam();
    // The capture opens its connections with the authorization the served display left in place.
    const DisplayHandle served = openDisplay(xvfb.name().toLatin1(), std::nullopt);

    ScreenFeed feed(xvfb.name().toLatin1(), QRect(0, 0, 640, 480), false);
    EXPECT_TRUE(consoleHas(QStringLiteral("screen capture path --- 640x480+0+0: ") + describeImagePath(path.expected)));
    const ScreenFeed::Picture first = feed.grab(ScreenFeed::Rows::All);
    EXPECT_EQ(pixelAt(reinterpret_cast<const char *>(first.pixels), first.stride, 150, 150), kGreen);
    scene.fill(area, kYellow);
    ASSERT_TRUE(feed.waitForChange(5s, 5s));
    const ScreenFeed::Picture changed = feed.grab(ScreenFeed::Rows::Damaged);
    EXPECT_EQ(changed.changedTop, 100);
    EXPECT_EQ(changed.changedBottom, 200);
    EXPECT_EQ(pixelAt(reinterpret_cast<const char *>(changed.pixels), changed.stride, 150, 150), kYellow);
}

using RunBy = test::XvfbDisplay::RunBy;
const QStringList kNoSharedMemory{QStringLiteral("-extension"), QStringLiteral("MIT-SHM")};

INSTANTIATE_TEST_SUITE_P(
    Servers, ScreenImagePathTest,
    testing::Values(
        PathCase{"UsersServer", RunBy::AUser, {}, "", ImagePath::SharedFd},
        PathCase{"UsersServerWithoutFileDescriptors", RunBy::AUser, {}, "segment", ImagePath::SharedSegment},
        PathCase{"UsersServerWithoutSharedMemory", RunBy::AUser, {}, "socket", ImagePath::Socket},
        PathCase{"UsersServerWithoutMitShm", RunBy::AUser, kNoSharedMemory, "", ImagePath::Socket},
        PathCase{"RootsServer", RunBy::Root, {}, "", ImagePath::SharedFd},
        PathCase{"RootsServerWithoutFileDescriptors", RunBy::Root, {}, "segment", ImagePath::SharedSegment}),
    [](const testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarvo
