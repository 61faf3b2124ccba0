// The in-app web page as the window draws it: the web engine's page process exists only while a page
// is open. A binary of its own, with its own main: the web engine is set up once per process and draws
// only on a real X display (a private Xvfb).
#include "local_http_server.h"
#include "qml_scene_test.h"
#include "wait.h"
#include "xvfb_display.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

// Two matters of the library, not of this program, that would fail every run: Chromium inside QtWebEngine
// deletes some objects through a base of another size, and keeps browser-side state until the process
// ends (Qt's frames, built without frame pointers, do not even show where it hangs).
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0:detect_leaks=0";
}

namespace zarvo {
namespace {

using namespace std::chrono_literals;

constexpr char kScene[] = R"(
import QtQuick
import QtQuick.Window
import ZarvoDesk
Window {
    width: 600
    height: 600
    visible: true
    WebPageHost { anchors.fill: parent }
}
)";

const QColor kPageColour(0x22, 0x55, 0xAA);

// The web engine's page processes: Chromium forks them from the zygotes this process starts, so they
// are the zygotes' children (with the zygote's command line).
QList<int> pageProcesses()
{
    QMap<int, int> parents;
    QSet<int> zygotes;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid …": the name may hold spaces, so count from its closing parenthesis.
        const QByteArray line = stat.readAll();
        const int parent = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toInt();
        parents.insert(entry.toInt(), parent);
        if (parent == getpid() && command.readAll().contains("--type=zygote"))
            zygotes.insert(entry.toInt());
    }
    QList<int> found;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it)
        if (zygotes.contains(it.value()))
            found.append(it.key());
    return found;
}

class WebViewSceneTest : public test::QmlSceneTest {
protected:
    void SetUp() override
    {
        // Tests run as root, where Chromium refuses its sandbox; the real window runs as the desktop's user.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        ASSERT_NO_FATAL_FAILURE(loadScene(kScene, shell));
    }

    // The page the host's loader holds, if any.
    QObject *webView() const
    {
        const QObject *host = window->findChild<QObject *>(QStringLiteral("webPageHost"));
        return host ? host->property("item").value<QObject *>() : nullptr;
    }
    bool pageShows(QColor colour) const
    {
        const QColor seen = window->grabWindow().pixelColor(300, 400);
        return std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                   std::abs(seen.blue() - colour.blue()) <
               30;
    }

    AppShell shell{Controller::instance(), [](const QString &) {}};
};

TEST_F(WebViewSceneTest, TheWebEngineRunsAPageOnlyWhileItIsOpen)
{
    test::LocalHttpServer site;
    site.answerPath("/tutorial", 200, "<html><body style='background:#2255aa'>教程</body></html>",
                    "text/html; charset=utf-8");
    EXPECT_EQ(webView(), nullptr);

    shell.openWebView(site.url() + "/tutorial", "教程");
    ASSERT_TRUE(test::waitUntil([&] { return webView() != nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(kPageColour); }, 60s));
    const qsizetype whileOpen = pageProcesses().size();
    EXPECT_GT(whileOpen, 0);

    shell.closeWebView();
    EXPECT_TRUE(test::waitUntil([&] { return webView() == nullptr; }));
    // Chromium may keep one spare process for a next page; the page's own ends.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            // The loader lets its page go with deleteLater, which needs a turn of a real event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pageProcesses().size() < whileOpen;
        },
        15s))
        << whileOpen << " -> " << pageProcesses().size();
}

TEST_F(WebViewSceneTest, AnAddressThatIsNotAWebPageNeverStartsTheWebEngine)
{
    shell.openWebView(QStringLiteral("file:///etc/passwd"), QStringLiteral("x"));
    EXPECT_TRUE(shell.webPage().isEmpty());
    EXPECT_EQ(webView(), nullptr);
}

}  // namespace
}  // namespace zarvo

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    const zarvo::test::XvfbDisplay display(600, 600);
    if (!display.running())
        return 1;
    qputenv("DISPLAY", display.name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
