#include "ad_click.h"

namespace zarvo {

AdClick adClick(const QVariantMap &ad, bool fullScreen)
{
    if (ad.value(QStringLiteral("field_g")).toString().trimmed().isEmpty())
        return {};
    const QString mode = ad.value(QStringLiteral("field_f")).toString();
    if (mode == QLatin1String("browser"))
        return {.record = true, .open = AdClick::Browser};
    if (mode == QLatin1String("webview") && !fullScreen)
        return {.record = true, .open = AdClick::WebView};
    return {.record = true};
}

}  // namespace zarvo
