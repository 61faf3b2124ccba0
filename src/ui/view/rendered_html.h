#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace zarvo {

// Server-supplied HTML made ready for a rich-text view: every `a` element becomes its inner text, blue
// and underlined, behind an internal link ("#link-N") that hrefs[N] resolves to the element's `href`
// ("" when it has none). Everything else is left to the view's renderer.
struct RenderedHtml {
    QString text;
    QStringList hrefs;
};

// Longer texts are cut: the HTML comes from a server and is shown in a small panel.
inline constexpr qsizetype kRenderedHtmlLimit = qsizetype{64} * 1024;

RenderedHtml renderHtml(const QString &html);

// renderHtml for QML: set `html`, show `text`, and resolve a clicked link with hrefOf().
class HtmlLinks : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    using QObject::QObject;

    QString html() const { return m_html; }
    void setHtml(const QString &html);
    QString text() const { return m_rendered.text; }
    // The `href` behind an internal link of `text` ("" for an element without one or an unknown link).
    Q_INVOKABLE QString hrefOf(const QString &link) const;

signals:
    void changed();

private:
    QString m_html;
    RenderedHtml m_rendered;
};

}  // namespace zarvo
