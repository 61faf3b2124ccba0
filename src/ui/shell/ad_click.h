#pragma once

#include <QVariantMap>

namespace zarvo {

// What a click on an advertisement does: an entry without a link does nothing at all (no record, no
// tip about an empty address); otherwise the click is recorded and the link opens by its `field_f`. The
// full-screen advertisement opens only browser links; the carousel opens "webview" ones in the window.
struct AdClick {
    enum Open { Nothing, Browser, WebView };
    bool record = false;
    Open open = Nothing;

    bool operator==(const AdClick &) const = default;
};

AdClick adClick(const QVariantMap &ad, bool fullScreen);

}  // namespace zarvo
