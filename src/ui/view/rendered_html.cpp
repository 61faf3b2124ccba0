#include "rendered_html.h"

#include <QRegularExpression>

namespace zarvo {

namespace {

constexpr char kLinkStyle[] = "color:#1677ff;text-decoration:underline";
constexpr char kLinkPrefix[] = "#link-";

QString hrefAttribute(const QString &attributes)
{
    static const QRegularExpression href(
        QStringLiteral(R"re((?:^|\s)href\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = href.match(attributes);
    if (!match.hasMatch())
        return {};
    QString value = match.captured(1) + match.captured(2) + match.captured(3);
    return value.replace(QLatin1String("&amp;"), QLatin1String("&")).trimmed();
}

QString innerText(const QString &innerHtml)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return QString(innerHtml).remove(tag);
}

}  // namespace

RenderedHtml renderHtml(const QString &html)
{
    static const QRegularExpression anchor(QStringLiteral(R"(<a(\s[^>]*)?>(.*?)</a\s*>)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    const QString source = html.left(kRenderedHtmlLimit);
    RenderedHtml rendered;
    qsizetype copied = 0;
    for (auto it = anchor.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        rendered.text += source.mid(copied, match.capturedStart() - copied);
        rendered.text += QStringLiteral("<a href=\"%1%2\" style=\"%3\">%4</a>")
                             .arg(QLatin1String(kLinkPrefix))
                             .arg(rendered.hrefs.size())
                             .arg(QLatin1String(kLinkStyle), innerText(match.captured(2)));
        rendered.hrefs.append(hrefAttribute(match.captured(1)));
        copied = match.capturedEnd();
    }
    rendered.text += source.mid(copied);
    return rendered;
}

void HtmlLinks::setHtml(const QString &html)
{
    if (html == m_html)
        return;
    m_html = html;
    m_rendered = renderHtml(html);
    emit changed();
}

QString HtmlLinks::hrefOf(const QString &link) const
{
    if (!link.startsWith(QLatin1String(kLinkPrefix)))
        return {};
    bool ok = false;
    const int index = link.mid(qsizetype(sizeof(kLinkPrefix) - 1)).toInt(&ok);
    return ok && index >= 0 && index < m_rendered.hrefs.size() ? m_rendered.hrefs[index] : QString();
}

}  // namespace zarvo
