#include "screen_picture.h"

#include "native_arguments.h"
#include "platform/native_error.h"

#include <libyuv/scale_argb.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvo {

namespace {

struct PictureOwner {
    WebPPicture picture{};
    ~PictureOwner() { WebPPictureFree(&picture); }
};

struct MemoryWriterOwner {
    WebPMemoryWriter writer{};
    MemoryWriterOwner() { WebPMemoryWriterInit(&writer); }
    ~MemoryWriterOwner() { WebPMemoryWriterClear(&writer); }
};

int scaled(int length, double scale)
{
    return std::clamp(int(std::lround(length * scale)), 1, length);
}

}  // namespace

ScreenPicture encodeScreenPicture(const BgrxPixels &pixels, int quality, double scale)
{
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.stride < pixels.width * 4)
        return {{}, QStringLiteral("the screen picture has no pixels")};
    const int width = scaled(pixels.width, scale);
    const int height = scaled(pixels.height, scale);
    // libyuv's ARGB is the same memory order as BGRX: B, G, R, then the unused byte.
    std::vector<std::uint8_t> small(std::size_t(width) * std::size_t(height) * 4);
    if (libyuv::ARGBScale(pixels.data, pixels.stride, pixels.width, pixels.height, small.data(), width * 4, width,
                          height, libyuv::kFilterBox) != 0)
        return {{}, QStringLiteral("the screen picture could not be scaled")};

    PictureOwner owner;
    WebPConfig config;
    if (!WebPPictureInit(&owner.picture) || !WebPConfigInit(&config))
        return {{}, QStringLiteral("the WebP library does not match its headers")};
    config.quality = float(std::clamp(quality, 0, 100));
    owner.picture.use_argb = 1;
    owner.picture.width = width;
    owner.picture.height = height;
    if (!WebPPictureImportBGRX(&owner.picture, small.data(), width * 4))
        return {{}, QStringLiteral("out of memory while encoding the screen picture")};
    MemoryWriterOwner output;
    owner.picture.writer = WebPMemoryWrite;
    owner.picture.custom_ptr = &output.writer;
    if (!WebPEncode(&config, &owner.picture))
        return {{}, QStringLiteral("WebP encoding failed (error %1)").arg(int(owner.picture.error_code))};
    return {QByteArray(reinterpret_cast<const char *>(output.writer.mem), qsizetype(output.writer.size)), {}};
}

ScreenshotRequest screenshotArguments(const QVariantMap &arguments)
{
    const int quality = integerArgument(arguments, QStringLiteral("quality"));
    const double scale = numberArgument(arguments, QStringLiteral("scale"));
    if (scale <= 0 || scale > 1)
        throw NativeError(QStringLiteral("argument scale must be above 0 and at most 1"));
    return {std::clamp(quality, 0, 100), scale};
}

QVariantMap captureScreenEvent(const ScreenPicture &picture)
{
    QVariantMap event{{QStringLiteral("type"), QStringLiteral("captureScreen")},
                      {QStringLiteral("code"), picture.webp.isEmpty() ? 1 : 0},
                      {QStringLiteral("data"), picture.webp}};
    if (!picture.error.isEmpty())
        event.insert(QStringLiteral("message"), picture.error);
    return event;
}

}  // namespace zarvo
