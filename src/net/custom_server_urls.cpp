#include "custom_server_urls.h"

#include <QRegularExpression>
#include <QUrl>

namespace zarvo {

namespace {

constexpr int kHighestPort = 65535;

bool validServerUrl(const QString &text, const QStringList &schemes)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && schemes.contains(url.scheme().toLower()) && !url.host().isEmpty() &&
           url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment() && url.port() != 0;
}

bool validIceUrl(const QString &url)
{
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^(turns?|stun):(//)?(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.\-]+)(:(\d{1,5}))?(\?transport=(udp|tcp))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(url);
    if (!match.hasMatch())
        return false;
    const QString port = match.captured(5);
    return port.isEmpty() || (port.toInt() > 0 && port.toInt() <= kHighestPort);
}

QString ordinal(qsizetype index)
{
    static const QStringList names{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
    return index < names.size() ? names.at(index) : QStringLiteral("%1th").arg(index + 1);
}

}  // namespace

const CustomServerKind &customApiServerKind()
{
    static const CustomServerKind kind{QStringLiteral("API server"), {QStringLiteral("http"), QStringLiteral("https")}};
    return kind;
}

const CustomServerKind &customWssServerKind()
{
    static const CustomServerKind kind{
        QStringLiteral("signalling server"),
        {QStringLiteral("wss"), QStringLiteral("ws"), QStringLiteral("https"), QStringLiteral("http")}};
    return kind;
}

std::optional<QString> customServerUrlProblem(const QString &url, const CustomServerKind &kind)
{
    if (validServerUrl(url, kind.schemes))
        return std::nullopt;
    return QStringLiteral("not a valid %1 URL: it needs a scheme (%2) and a host, and no user, query or fragment")
        .arg(kind.title, kind.schemes.join(QStringLiteral(", ")));
}

std::optional<QString> customAddressRefusal(bool open, const QString &address, const std::optional<QString> &problem)
{
    if (open || !address.isEmpty())
        return problem;
    return std::nullopt;
}

QStringList splitIceUrls(const QString &urls)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return urls.split(separators, Qt::SkipEmptyParts);
}

std::optional<QString> customRelayUrlsProblem(const QString &urls)
{
    const QStringList split = splitIceUrls(urls);
    if (split.isEmpty())
        return QStringLiteral("no relay URL given");
    for (qsizetype index = 0; index < split.size(); ++index) {
        if (!validIceUrl(split.at(index)))
            return QStringLiteral("the %1 URL is not a turn:, turns: or stun: URL with a host "
                                  "(turn:HOST[:PORT][?transport=udp|tcp])")
                .arg(ordinal(index));
    }
    return std::nullopt;
}

}  // namespace zarvo
