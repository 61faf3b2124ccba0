#pragma once

#include <QSize>

namespace zarvo::rtc {

// The encoded picture size for a source picture scaled down by `scale` (at least 1; anything else,
// infinities and NaN included, counts as 1): never below 2 x 2, and even in both directions because
// the encoders take 4:2:0 pictures. So a one-row request on a 1080-row screen gives 2 rows, not 1.
QSize scaledPictureSize(QSize source, double scale);

}  // namespace zarvo::rtc
