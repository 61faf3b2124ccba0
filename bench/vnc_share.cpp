#include "vnc_share.h"

#include "child_process.h"
#include "free_port.h"
#include "user_process.h"
#include "wait.h"

#include <QFile>
#include <QTcpSocket>

#include <cstdio>
#include <utility>

namespace zarvo::bench {

namespace {

using namespace std::chrono_literals;

constexpr char kNoVnc[] = "/usr/share/novnc";

bool listens(quint16 port)
{
    return test::waitUntil(
        [&] {
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), port);
            return socket.waitForConnected(200);
        },
        15s);
}

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

VncShare::VncShare(const test::UserDesktop &desktop, rtc::test::BrowserDriver &viewerBrowser) : m_viewer(viewerBrowser)
{
    // noVNC's modules beside the benchmark's page, from one folder that websockify serves.
    for (const char *folder : {"core", "vendor"})
        QFile::link(QStringLiteral("%1/%2").arg(QLatin1String(kNoVnc), QLatin1String(folder)),
                    m_web.filePath(QLatin1String(folder)));
    for (const char *page : {"vnc.html", "measured_state.js"})
        QFile::copy(QStringLiteral(ZARVO_BENCH_PAGES "/%1").arg(QLatin1String(page)),
                    m_web.filePath(QLatin1String(page)));

    const quint16 vncPort = test::freeTcpPort();
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // At its fastest: a poll of the screen every millisecond, an update sent a millisecond after it is found.
    test::startAsUser(m_server, desktop.user(), desktop.environment(), QStringLiteral("x11vnc"),
                      {QStringLiteral("-display"), desktop.display(), QStringLiteral("-rfbport"),
                       QString::number(vncPort), QStringLiteral("-localhost"), QStringLiteral("-nopw"),
                       QStringLiteral("-forever"), QStringLiteral("-shared"), QStringLiteral("-norc"),
                       QStringLiteral("-quiet"), QStringLiteral("-wait"), QStringLiteral("1"), QStringLiteral("-defer"),
                       QStringLiteral("1")});
    if (!listens(vncPort)) {
        m_problem = QStringLiteral("x11vnc does not listen: ") + QString::fromLocal8Bit(m_server.readAll());
        return;
    }
    m_webPort = test::freeTcpPort();
    m_websockify.setProcessChannelMode(QProcess::MergedChannels);
    // Gone with the benchmark even when it is killed.
    test::endWithTheTest(m_websockify);
    m_websockify.start(QStringLiteral("websockify"),
                       {QStringLiteral("--web"), m_web.path(), QStringLiteral("127.0.0.1:%1").arg(m_webPort),
                        QStringLiteral("127.0.0.1:%1").arg(vncPort)});
    if (!listens(m_webPort))
        m_problem = QStringLiteral("websockify does not listen: ") + QString::fromLocal8Bit(m_websockify.readAll());
}

VncShare::~VncShare()
{
    stopProcess(m_websockify);
    stopProcess(m_server);
}

int VncShare::start()
{
    const int page = m_viewer.open(QStringLiteral("http://127.0.0.1:%1/vnc.html").arg(m_webPort));
    m_pages.push_back(page);
    m_viewer.eval(page, QStringLiteral("return vnc.connect();"));
    if (!m_viewer.waitFor(page, QStringLiteral("zarvo.frames > 0"), 30s)) {
        std::fprintf(stderr, "x11vnc: %s\n", m_server.readAll().constData());
        stop();
        return -1;
    }
    return page;
}

void VncShare::stop()
{
    for (int page : std::exchange(m_pages, {})) {
        m_viewer.eval(page, QStringLiteral("return vnc.disconnect();"));
        m_viewer.close(page);
    }
}

}  // namespace zarvo::bench
