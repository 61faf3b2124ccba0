#include "chromium_share.h"

#include "process_tree.h"

#include <QUrl>

#include <utility>

namespace zarvo::bench {

namespace {

using namespace std::chrono_literals;

// What the agent's viewer page asks of the agent here (the benchmark's frame rate, the page's default
// maximum bitrate).
constexpr int kFrameRate = 30;
constexpr int kMaxBitrate = 3'000'000;

QString pageUrl(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral(ZARVO_BENCH_PAGES "/") + QLatin1String(name)).toString();
}

Json sharerLaunch()
{
    return Json{
        {"args",
         {"--auto-select-desktop-capture-source=Entire screen", "--window-position=0,0", "--window-size=320,240"}}};
}

}  // namespace

ChromiumShare::ChromiumShare(const test::UserDesktop &desktop, rtc::test::BrowserDriver &viewerBrowser)
    : m_sharer(desktop, sharerLaunch()), m_viewer(viewerBrowser)
{
    if (m_sharer.running())
        m_sharePage = m_sharer.open(pageUrl("share.html"));
}

int ChromiumShare::start()
{
    const int page = m_viewer.open(pageUrl("receive.html"));
    m_receivePages.push_back(page);
    const Json offer = m_sharer.eval(
        m_sharePage,
        QStringLiteral("return await share.offer({frameRate: %1, maxBitrate: %2});").arg(kFrameRate).arg(kMaxBitrate),
        30s);
    const Json answer = m_viewer.eval(
        page, QStringLiteral("return await receive.answer(%1);").arg(QString::fromStdString(offer.dump())), 30s);
    m_sharer.eval(m_sharePage,
                  QStringLiteral("return await share.accept(%1);").arg(QString::fromStdString(answer.dump())));
    if (!m_viewer.waitFor(page, QStringLiteral("zarvo.frames > 0"), 30s)) {
        stop();
        return -1;
    }
    return page;
}

Json ChromiumShare::sending()
{
    return m_sharer.eval(m_sharePage, QStringLiteral("return await share.sending();"));
}

void ChromiumShare::stop()
{
    m_sharer.eval(m_sharePage, QStringLiteral("return share.stop();"));
    for (int page : std::exchange(m_receivePages, {}))
        m_viewer.close(page);
}

QList<qint64> ChromiumShare::senderPids() const
{
    // Below the driver (a Node.js process that only waits): every process of the browser.
    return test::descendantsOf(m_sharer.processId());
}

}  // namespace zarvo::bench
