#include "rtc/i420_picture.h"

#include <gtest/gtest.h>

#include <gst/video/video.h>

#include <cstdint>
#include <vector>

namespace zarvo::rtc {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr int kBlackLuma = 16;
constexpr int kWhiteLuma = 235;

// 32-bit pixels, blue in the lowest byte.
struct Screen {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight, 0);
    void paintRows(int top, int bottom, std::uint32_t colour)
    {
        std::fill(pixels.begin() + std::ptrdiff_t(top) * kWidth, pixels.begin() + std::ptrdiff_t(bottom) * kWidth,
                  colour);
    }
    const std::uint8_t *data() const { return reinterpret_cast<const std::uint8_t *>(pixels.data()); }
};

// The luma of each row's first pixel.
std::vector<int> rowLumas(GstBuffer *frame, GstCaps *caps)
{
    GstVideoInfo info;
    gst_video_info_from_caps(&info, caps);
    GstMapInfo map;
    gst_buffer_map(frame, &map, GST_MAP_READ);
    std::vector<int> lumas;
    lumas.reserve(kHeight);
    for (int row = 0; row < kHeight; ++row)
        lumas.push_back(
            map.data[GST_VIDEO_INFO_PLANE_OFFSET(&info, 0) + gsize(row * GST_VIDEO_INFO_PLANE_STRIDE(&info, 0))]);
    gst_buffer_unmap(frame, &map);
    return lumas;
}

TEST(I420PictureTest, OnlyTheChangedRowsAreConvertedAndAHeldFrameNeverChanges)
{
    I420Picture picture(kWidth, kHeight);
    Screen screen;
    picture.update(screen.data(), kWidth * 4, 2, 3);  // the first update converts every row
    GstBuffer *black = picture.frame();
    EXPECT_EQ(rowLumas(black, picture.caps()), std::vector<int>(kHeight, kBlackLuma));

    // Rows 2 and 3 turn white; only row 3 is said to have changed: the band starts on an even row.
    screen.paintRows(0, kHeight, 0xffffff);
    picture.update(screen.data(), kWidth * 4, 3, 4);
    GstBuffer *band = picture.frame();
    EXPECT_EQ(rowLumas(band, picture.caps()),
              (std::vector<int>{kBlackLuma, kBlackLuma, kWhiteLuma, kWhiteLuma, kBlackLuma, kBlackLuma}));
    EXPECT_EQ(rowLumas(black, picture.caps()), std::vector<int>(kHeight, kBlackLuma)) << "a held frame changed";
    const GstBuffer *const lastHandedOut = band;
    gst_buffer_unref(black);
    gst_buffer_unref(band);

    // Nobody holds the frame now: it is written in place.
    picture.update(screen.data(), kWidth * 4, 0, kHeight);
    GstBuffer *white = picture.frame();
    EXPECT_EQ(white, lastHandedOut);
    EXPECT_EQ(rowLumas(white, picture.caps()), std::vector<int>(kHeight, kWhiteLuma));
    gst_buffer_unref(white);

    picture.clear();
    EXPECT_TRUE(picture.empty());
}

}  // namespace
}  // namespace zarvo::rtc
