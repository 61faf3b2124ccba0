#include "ice_server_uri.h"

#include <QRegularExpression>
#include <QUrl>

namespace zarvo::rtc {

namespace {

// host (name, IPv4 or [IPv6]) with an optional port, then an optional "?transport=udp|tcp".
const QRegularExpression &serverAddress()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.\-]+)(:\d{1,5})?(\?transport=(udp|tcp))?$)"));
    return pattern;
}

}  // namespace

QStringList splitIceUrls(const QString &urls)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return urls.split(separators, Qt::SkipEmptyParts);
}

WebrtcbinIceServers toWebrtcbinIceServers(const QList<IceServer> &servers)
{
    WebrtcbinIceServers result;
    for (const IceServer &server : servers) {
        for (const QString &url : server.urls) {
            const qsizetype colon = url.indexOf(QLatin1Char(':'));
            const QString scheme = url.left(colon).toLower();
            QString address = colon < 0 ? QString() : url.mid(colon + 1);
            if (address.startsWith(QLatin1String("//")))
                address = address.mid(2);
            const bool addressOk = colon >= 0 && serverAddress().match(address).hasMatch();
            if (addressOk && scheme == QLatin1String("stun")) {
                if (result.stunServer.isEmpty())
                    result.stunServer = QStringLiteral("stun://") + address;
            } else if (addressOk && (scheme == QLatin1String("turn") || scheme == QLatin1String("turns"))) {
                const QString user = QString::fromLatin1(QUrl::toPercentEncoding(server.username));
                const QString credential = QString::fromLatin1(QUrl::toPercentEncoding(server.credential));
                result.turnServers.append(scheme + QStringLiteral("://") + user + QLatin1Char(':') + credential +
                                          QLatin1Char('@') + address);
            } else {
                result.refused.append(url);
            }
        }
    }
    return result;
}

}  // namespace zarvo::rtc
