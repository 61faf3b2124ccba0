#pragma once

#include <QVariantList>
#include <QVariantMap>

namespace zarvo {

// What the window opens with: the home screen in the service process, the full-screen advertisement
// when the server has one, the launch screen otherwise.
struct FirstScreen {
    enum Kind { Home, Ad, Launch };
    Kind kind = Launch;
    QVariantMap ad;  // the full-screen advertisement's record
    int adSeconds = 0;
};

inline constexpr char kFullScreenPlacement[] = "ad-fullscreen";

FirstScreen chooseFirstScreen(bool isSystemRun, const QVariantList &adList);
// How long a full-screen advertisement stays: its `field_h` when that is a number of at least 1, else 3.
int adSeconds(const QVariant &fieldH);
// The advertisements of the carousel: every entry not placed full screen, in list order.
QVariantList carouselAds(const QVariantList &adList);

}  // namespace zarvo
