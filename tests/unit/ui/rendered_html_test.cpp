#include "test_environment.h"
#include "view/rendered_html.h"
#include "view/url_opener.h"

#include <QSignalSpy>

namespace zarvo {
namespace {

struct LinkCase {
    const char *html;
    QStringList hrefs;
    QStringList shownTexts;  // what each link shows
};

TEST(RenderHtmlTest, EveryLinkIsStyledAndResolvesToItsHref)
{
    const LinkCase cases[] = {
        {R"(<p>see <a href="https://a.example/x?a=1&amp;b=2">the <b>site</b></a>.</p>)",
         {"https://a.example/x?a=1&b=2"},
         {"the site"}},
        {R"(<a>no address</a>)", {""}, {"no address"}},
        {R"(<A HREF='https://b.example'>one</A> and <a class="c" href=https://c.example>two</a>)",
         {"https://b.example", "https://c.example"},
         {"one", "two"}},
        {R"(<a data-href="https://not.this">x</a>)", {""}, {"x"}},
        {R"(<p>plain text, no links</p>)", {}, {}},
    };
    for (const LinkCase &item : cases) {
        SCOPED_TRACE(item.html);
        const RenderedHtml rendered = renderHtml(QString::fromUtf8(item.html));
        EXPECT_EQ(rendered.hrefs, item.hrefs);
        for (int i = 0; i < item.shownTexts.size(); ++i) {
            EXPECT_TRUE(rendered.text.contains(
                QStringLiteral(R"(<a href="#link-%1" style="color:#1677ff;text-decoration:underline">%2</a>)")
                    .arg(i)
                    .arg(item.shownTexts[i])))
                << rendered.text.toStdString();
        }
    }
    EXPECT_EQ(renderHtml("<p>plain text, no links</p>").text, "<p>plain text, no links</p>");
}

TEST(RenderHtmlTest, QmlSideResolvesClickedLinks)
{
    HtmlLinks links;
    QSignalSpy changed(&links, &HtmlLinks::changed);
    links.setHtml(R"(<a href="https://a.example">a</a><a>b</a>)");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(links.hrefOf("#link-0"), "https://a.example");
    EXPECT_EQ(links.hrefOf("#link-1"), "");
    EXPECT_EQ(links.hrefOf("#link-2"), "");
    EXPECT_EQ(links.hrefOf("https://a.example"), "");
}

TEST(RenderHtmlTest, LongTextIsCut)
{
    const QString huge = QString(kRenderedHtmlLimit, QLatin1Char('x')) + R"(<a href="https://late">late</a>)";
    const RenderedHtml rendered = renderHtml(huge);
    EXPECT_TRUE(rendered.hrefs.isEmpty());
    EXPECT_EQ(rendered.text.size(), kRenderedHtmlLimit);
}

using UrlOpenerTest = test::AgentTest;

TEST_F(UrlOpenerTest, OpensWebAddressesAndOffersTheRestAsText)
{
    UrlOpener opener;
    QSignalSpy tips(&opener, &UrlOpener::tipRequested);
    opener.handleOpenUrl("https://zarvo.example/#/download");
    ASSERT_EQ(native().callsOf("openBrowser").size(), 1);
    EXPECT_EQ(native().callsOf("openBrowser")[0].arguments.value("url"), "https://zarvo.example/#/download");
    for (const char *address : {"", "file:///etc/passwd", "javascript:alert(1)", "zarvo.example", "http://"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(UrlOpener::canOpen(address));
    }
    opener.handleOpenUrl("file:///etc/passwd");
    ASSERT_EQ(tips.count(), 1);
    EXPECT_EQ(tips[0][0].toString(), QStringLiteral("请使用浏览器打开：\nfile:///etc/passwd"));
    EXPECT_EQ(native().callsOf("openBrowser").size(), 1);
}

}  // namespace
}  // namespace zarvo
