// Scaling and encoding screen pictures for the screen wall.
#include "platform/linux/screen_picture.h"

#include <webp/decode.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace zarvo {
namespace {

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

Decoded decode(const QByteArray &webp)
{
    Decoded picture;
    std::unique_ptr<std::uint8_t, decltype(&WebPFree)> pixels(
        WebPDecodeRGBA(reinterpret_cast<const std::uint8_t *>(webp.constData()), std::size_t(webp.size()),
                       &picture.width, &picture.height),
        WebPFree);
    if (pixels)
        picture.rgba.assign(pixels.get(), pixels.get() + std::size_t(picture.width) * std::size_t(picture.height) * 4);
    return picture;
}

// A screen of one-pixel black and white columns, in rows padded beyond the width.
struct StripedScreen {
    StripedScreen(int width, int height) : width(width), height(height), stride(width * 4 + 64)
    {
        pixels.resize(std::size_t(stride) * std::size_t(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t level = x % 2 ? 255 : 0;
                std::uint8_t *pixel = &pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4];
                pixel[0] = pixel[1] = pixel[2] = level;
            }
        }
    }
    BgrxPixels view() const { return {pixels.data(), width, height, stride}; }

    int width;
    int height;
    int stride;
    std::vector<std::uint8_t> pixels;
};

TEST(ScreenPictureTest, ScalesToTheShareAskedForAndEncodesWebp)
{
    const StripedScreen screen(1920, 1080);
    const struct {
        double scale;
        int width;
        int height;
    } cases[] = {{0.1, 192, 108}, {0.25, 480, 270}, {1.0, 1920, 1080}, {0.0001, 1, 1}};
    for (const auto &c : cases) {
        const ScreenPicture picture = encodeScreenPicture(screen.view(), 10, c.scale);
        ASSERT_TRUE(picture.error.isEmpty()) << picture.error.toStdString();
        EXPECT_TRUE(picture.webp.startsWith("RIFF")) << c.scale;
        const Decoded decoded = decode(picture.webp);
        EXPECT_EQ(decoded.width, c.width) << c.scale;
        EXPECT_EQ(decoded.height, c.height) << c.scale;
    }
}

// Nearest-neighbour scaling would pick whole black or white columns; a box filter averages them to grey.
TEST(ScreenPictureTest, EverySourcePixelCountsInTheSmallPicture)
{
    const StripedScreen screen(1920, 1080);
    const Decoded decoded = decode(encodeScreenPicture(screen.view(), 90, 0.1).webp);
    ASSERT_EQ(decoded.width, 192);
    for (std::size_t i = 0; i < decoded.rgba.size(); i += 4)
        ASSERT_LT(std::abs(int(decoded.rgba[i + 1]) - 128), 24) << "pixel " << i / 4;
}

TEST(ScreenPictureTest, RefusesAnEmptyScreen)
{
    const std::uint8_t pixel[4] = {};
    for (const BgrxPixels empty : {BgrxPixels{pixel, 0, 1, 4}, BgrxPixels{pixel, 1, 0, 4}, BgrxPixels{pixel, 2, 1, 4}})
        EXPECT_FALSE(encodeScreenPicture(empty, 10, 0.5).error.isEmpty());
}

}  // namespace
}  // namespace zarvo
