#include "first_screen.h"

namespace zarvo {

namespace {

constexpr int kDefaultAdSeconds = 3;

bool isFullScreen(const QVariant &entry)
{
    return entry.toMap().value(QStringLiteral("field_b")).toString() == QLatin1String(kFullScreenPlacement);
}

}  // namespace

int adSeconds(const QVariant &fieldH)
{
    bool ok = false;
    const int seconds = fieldH.toString().trimmed().toInt(&ok);
    return ok && seconds >= 1 ? seconds : kDefaultAdSeconds;
}

FirstScreen chooseFirstScreen(bool isSystemRun, const QVariantList &adList)
{
    if (isSystemRun)
        return {.kind = FirstScreen::Home};
    for (const QVariant &entry : adList) {
        if (isFullScreen(entry)) {
            const QVariantMap ad = entry.toMap();
            return {.kind = FirstScreen::Ad, .ad = ad, .adSeconds = adSeconds(ad.value(QStringLiteral("field_h")))};
        }
    }
    return {.kind = FirstScreen::Launch};
}

QVariantList carouselAds(const QVariantList &adList)
{
    QVariantList ads;
    for (const QVariant &entry : adList) {
        if (entry.typeId() == QMetaType::QVariantMap && !isFullScreen(entry))
            ads.append(entry);
    }
    return ads;
}

}  // namespace zarvo
