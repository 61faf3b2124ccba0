#include "picture_size.h"

#include <algorithm>
#include <cmath>

namespace zarvo::rtc {

namespace {

int scaledSide(int side, double scale)
{
    const int scaled = static_cast<int>(std::floor(side / scale));
    return std::max(2, scaled - scaled % 2);
}

}  // namespace

QSize scaledPictureSize(QSize source, double scale)
{
    if (!std::isfinite(scale) || scale < 1.0)
        scale = 1.0;
    return {scaledSide(source.width(), scale), scaledSide(source.height(), scale)};
}

}  // namespace zarvo::rtc
