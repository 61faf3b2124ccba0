#include "socket_io_url.h"

#include <QUrlQuery>

namespace zarvo::socketio {

QUrl socketIoUrl(const QString &serverUrl, const QString &path, const QueryItems &query)
{
    QUrl url(serverUrl.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    else if (scheme == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    // A path in the server URL would name a namespace; this client only uses the default one.
    url.setPath(path);
    url.setFragment(QString());

    QUrlQuery items(url);
    items.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    items.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    // Encoded here so that "+" and other delimiters reach the server as the characters they are.
    for (const auto &[name, value] : query)
        items.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(items);
    return url;
}

}  // namespace zarvo::socketio
