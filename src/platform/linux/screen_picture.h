#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace zarvo {

// Screen pixels as 32-bit words with blue in the lowest byte (X11's usual 24- and 32-bit TrueColor).
struct BgrxPixels {
    const std::uint8_t *data;
    int width;
    int height;
    int stride;  // bytes from one row to the next
};

struct ScreenPicture {
    QByteArray webp;  // empty on failure
    QString error;
};

// The pixels scaled by `scale` (0 < scale <= 1, at least one pixel each way) with a box filter, which
// averages every source pixel into the smaller picture, and encoded as lossy WebP at `quality` (0..100).
// Pure computation: safe on any thread.
ScreenPicture encodeScreenPicture(const BgrxPixels &pixels, int quality, double scale);

// captureScreen's arguments: `quality` cut to 0..100, `scale` above 0 and at most 1 (a NativeError
// otherwise).
struct ScreenshotRequest {
    int quality = 0;
    double scale = 1;
};
ScreenshotRequest screenshotArguments(const QVariantMap &arguments);

// The "captureScreen" event that brings a screenshot (or why there is none) to the program.
QVariantMap captureScreenEvent(const ScreenPicture &picture);

}  // namespace zarvo
