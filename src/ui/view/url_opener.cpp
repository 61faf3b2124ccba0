#include "url_opener.h"

#include "texts.h"

#include "core/async.h"
#include "core/log.h"
#include "platform/native_error.h"
#include "platform/zarvo_simulator_platform.h"

#include <QUrl>

namespace zarvo {

namespace {

QCoro::Task<> openBrowser(QString address)
{
    try {
        co_await ZarvoSimulatorPlatform::instance().openBrowser(address);
    } catch (const NativeError &error) {
        zarvoPrint(nativeErrorLine(QStringLiteral("openBrowser"), error));
    }
}

}  // namespace

bool UrlOpener::canOpen(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void UrlOpener::handleOpenUrl(const QString &address)
{
    if (canOpen(address))
        detach(openBrowser(address));
    else
        emit tipRequested(tipText(address));
}

QString UrlOpener::tipText(const QString &address)
{
    return texts::text(texts::kOpenInBrowser) + address;
}

}  // namespace zarvo
