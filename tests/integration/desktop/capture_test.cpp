// Screenshots for the screen wall: a WebP picture in a "captureScreen" event.
#include "desktop_fixture.h"
#include "wait.h"

#include <QImage>

namespace zarvo {
namespace {

using CaptureTest = test::DesktopTest;

TEST_F(CaptureTest, DeliversAScaledWebpPictureAsAnEvent)
{
    EXPECT_FALSE(test::run(channel().captureScreen(40, 0.25)).has_value());
    ASSERT_TRUE(test::waitUntil([&] { return !events().isEmpty(); }, std::chrono::seconds(10)));
    const QVariantMap event = events().first();
    EXPECT_EQ(event["type"], "captureScreen");
    ASSERT_EQ(event["code"], 0) << event["message"].toString().toStdString();
    const QByteArray webp = event["data"].toByteArray();
    EXPECT_TRUE(webp.startsWith("RIFF"));
    const QImage picture = QImage::fromData(webp, "WEBP");
    EXPECT_EQ(picture.size(), QSize(320, 200));
}

TEST_F(CaptureTest, OneScreenshotAtATime)
{
    test::run(channel().captureScreen(10, 0.1));
    EXPECT_THROW(test::run(channel().captureScreen(10, 0.1)), NativeError) << "while the first is taken";
    ASSERT_TRUE(test::waitUntil([&] { return !events().isEmpty(); }, std::chrono::seconds(10)));
    test::run(channel().captureScreen(10, 0.1));
    ASSERT_TRUE(test::waitUntil([&] { return events().size() == 2; }, std::chrono::seconds(10)));
    for (const QVariantMap &event : events())
        EXPECT_EQ(event["code"], 0) << event["message"].toString().toStdString();
}

TEST_F(CaptureTest, RefusesScalesOutsideTheScreen)
{
    for (const double scale : {0.0, -0.5, 1.5})
        EXPECT_THROW(test::run(channel().captureScreen(50, scale)), NativeError) << scale;
    test::pumpEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(events().isEmpty());
}

TEST_F(CaptureTest, ALostServerGivesAFailedEvent)
{
    test::run(channel().updateMonitors());
    stopServer();
    test::run(channel().captureScreen(50, 0.5));
    ASSERT_TRUE(test::waitUntil([&] { return !events().isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_NE(events().first()["code"], 0);
    EXPECT_TRUE(events().first()["data"].toList().isEmpty());
}

TEST_F(CaptureTest, AServerGoneAfterAPictureGivesAFailedEvent)
{
    test::run(channel().captureScreen(50, 0.5));
    ASSERT_TRUE(test::waitUntil([&] { return events().size() == 1; }, std::chrono::seconds(10)));
    ASSERT_EQ(events().first()["code"], 0);
    stopServer();
    for (int picture = 2; picture <= 3; ++picture) {
        test::run(channel().captureScreen(50, 0.5));
        ASSERT_TRUE(test::waitUntil([&] { return events().size() == picture; }, std::chrono::seconds(10)));
        EXPECT_NE(events().last()["code"], 0);
        EXPECT_FALSE(events().last()["message"].toString().isEmpty());
    }
}

}  // namespace
}  // namespace zarvo
