// Opening links in the user's default browser.
#include "command_runner.h"
#include "linux_desktop_channel.h"
#include "service_identity.h"

#include <QUrl>

namespace zarvo {

namespace {

QCoro::Task<QVariant> openBrowser(QVariantMap arguments)
{
    const QUrl url(arguments.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    // Links come from server messages: only web and mail addresses, never local files or programs.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        throw NativeError(QStringLiteral("refusing to open a link that is not a web or mail address"));
    if (!startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}, environmentForChildren()))
        throw NativeError(QStringLiteral("xdg-open could not be started"));
    co_return QVariant();
}

}  // namespace

void addBrowserMethods(NativeMethods &methods)
{
    methods.insert(QStringLiteral("openBrowser"), openBrowser);
}

}  // namespace zarvo
