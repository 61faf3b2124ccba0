// Sessions that end badly or often: a viewer that goes silent, fifty sessions in a row, and the
// viewer told at once when the agent ends its session.
#include "agent_session_fixture.h"
#include "process_tree.h"
#include "silent_browser.h"
#include "wait.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>
#include <list>
#include <vector>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using rtc::test::BrowserDriver;

// A silent viewer's session is gone within this (the agent notices within 10 s).
constexpr auto kSilenceRemoval = 15s;
constexpr qint64 kFirstPictureMs = 2000;
constexpr qint64 kViewerToldMs = 1000;
// Qt's pool keeps an idle thread 30 s, GLib's 15 s.
constexpr auto kPoolThreadIdle = 45s;

class SessionEndTest : public test::AgentSessionTest {
protected:
    // The sanitizer's quarantine holds freed memory back; a small one keeps the agent's resident memory
    // close to what it really keeps.
    test::ScopedEnv agentSanitizer{"ASAN_OPTIONS", QStringLiteral("quarantine_size_mb=8")};

    // A viewer of screen 0 on `browser`; its picture is waited for with showsPicture.
    int openViewerOn(BrowserDriver &browser, const QString &query = {})
    {
        return browser.open(stage.pageUrl(QStringLiteral("screens=0&") + query));
    }
    static bool showsPicture(BrowserDriver &browser, int page)
    {
        return browser.waitFor(page, "zarvo.dataChannelOk && Object.values(zarvo.screens).some(s => s.frames > 5)",
                               40s);
    }
    static QString socketIdOf(BrowserDriver &browser, int page)
    {
        return toQString(browser.eval(page, "return zarvo.socketId;"));
    }
    // The sessions the service publishes (its session list), by viewer socket id.
    QStringList listedSessions()
    {
        QFile status(device->service().home() + QStringLiteral("/state/zarvodesk/status.json"));
        if (!status.open(QIODevice::ReadOnly))
            return {};
        const Json parsed = Json::parse(status.readAll().toStdString(), nullptr, false);
        QStringList sessions;
        if (parsed.is_object() && parsed.contains("sessions"))
            for (const auto &[socketId, deviceCode] : parsed["sessions"].items())
                sessions.append(QString::fromStdString(socketId));
        return sessions;
    }
    qint64 agentPid() { return device->service().processId(); }
    // The service's footprint once no session is left and its thread and file counts hold still.
    test::ProcessFootprint settledFootprint()
    {
        EXPECT_TRUE(test::waitUntil([&] { return listedSessions().isEmpty(); }, kSilenceRemoval))
            << listedSessions().join(' ').toStdString();
        test::ProcessFootprint last = test::footprintOf(agentPid());
        QElapsedTimer still;
        still.start();
        test::waitUntil(
            [&] {
                const test::ProcessFootprint now = test::footprintOf(agentPid());
                if (now.threads != last.threads || now.openFiles != last.openFiles)
                    still.restart();
                last = now;
                return still.elapsed() > 2000;
            },
            20s);
        return last;
    }
    // Makes the desktop session active again and waits until the agent's UI there has signed the service in
    // again (which restarts its signalling: a session started before that would end).
    void logInAgain()
    {
        const int joins = device->countInOutput("===joinResult===");
        logind.activate(QStringLiteral("c1"));
        ASSERT_TRUE(test::waitUntil([&] { return device->countInOutput("===joinResult===") > joins; }, 30s))
            << device->output().right(5000).toStdString();
    }
    std::string diagnosticsOf(BrowserDriver &browser, int page)
    {
        return "page: " +
               browser
                   .eval(page, "return `${zarvo.status} ${zarvo.iceState}\n` + "
                               "JSON.stringify(zarvo.screens) + '\\n' + JSON.stringify(await zarvo.stats()) + '\\n' + "
                               "document.getElementById('log').textContent;")
                   .dump() +
               "\nagent:\n" + device->output().right(20000).toStdString();
    }
};

TEST_F(SessionEndTest, ASilentViewerIsRemovedAndTheNextOneGetsItsPictureAtOnce)
{
    test::SilentBrowser silent;
    ASSERT_TRUE(silent.running());
    const int page = openViewerOn(silent.driver());
    ASSERT_TRUE(showsPicture(silent.driver(), page)) << diagnosticsOf(silent.driver(), page);
    const QString viewer = socketIdOf(silent.driver(), page);
    ASSERT_TRUE(test::waitUntil([&] { return listedSessions().contains(viewer); }));

    QElapsedTimer silence;
    silence.start();
    silent.stop();
    ASSERT_TRUE(test::waitUntil([&] { return device->output().contains("remote peer silent"); }, kSilenceRemoval))
        << device->output().right(20000).toStdString();
    RecordProperty("silentViewerRemovedAfterMs", int(silence.elapsed()));
    EXPECT_TRUE(test::waitUntil([&] { return !listedSessions().contains(viewer); }, 2s));
    // The agent sent until it gave up and nothing after: what reached the stopped browser's sockets
    // grew, and now holds still.
    test::UdpBacklog backlog = silent.backlog();
    EXPECT_NE(backlog, test::UdpBacklog{}) << backlog.text().toStdString();
    QElapsedTimer still;
    still.start();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            if (const test::UdpBacklog now = silent.backlog(); now != backlog) {
                backlog = now;
                still.restart();
            }
            return still.elapsed() > 2000;
        },
        10s))
        << backlog.text().toStdString();

    const int next = openViewerOn(*stage.browser);
    ASSERT_TRUE(showsPicture(*stage.browser, next)) << diagnosticsOf(*stage.browser, next);
    // From its connection coming up to its first picture.
    const Json times =
        stage.browser->eval(next, "return [zarvo.connectedAt, Object.values(zarvo.screens)[0].firstFrameAt];");
    EXPECT_LE(times[1].get<qint64>() - times[0].get<qint64>(), kFirstPictureMs) << times.dump();
    EXPECT_FALSE(device->output().contains("some tracks had not started"));
}

TEST_F(SessionEndTest, FiftySessionsEndingByLeaveCloseOrSilenceEachGetAPictureAndLeaveNothingBehind)
{
    enum class Ending { Leave, Close, Silence };
    constexpr int kSessions = 50;
    QMap<int, test::ProcessFootprint> footprints{{0, test::footprintOf(agentPid())}};
    // A silent viewer is not waited for: the next session starts while the agent still watches it.
    // Once the agent has dropped it, its browser wakes up and serves a later silent viewer.
    struct Stopped {
        QString viewer;
        int page;
        std::unique_ptr<test::SilentBrowser> browser;
    };
    std::list<Stopped> stopped;
    std::vector<std::unique_ptr<test::SilentBrowser>> awake;
    const auto silentOnesGone = [&] {
        const QStringList listed = listedSessions();
        for (auto it = stopped.begin(); it != stopped.end();) {
            if (listed.contains(it->viewer)) {
                ++it;
                continue;
            }
            it->browser->resume();
            it->browser->driver().close(it->page);
            awake.push_back(std::move(it->browser));
            it = stopped.erase(it);
        }
        return stopped.empty();
    };
    int silences = 0;
    for (int session = 1; session <= kSessions; ++session) {
        const auto ending = Ending(session % 3);
        std::unique_ptr<test::SilentBrowser> silent;
        if (ending == Ending::Silence) {
            if (awake.empty())
                awake.push_back(std::make_unique<test::SilentBrowser>());
            silent = std::move(awake.back());
            awake.pop_back();
        }
        BrowserDriver &browser = silent ? silent->driver() : *stage.browser;
        const int page = openViewerOn(browser);
        ASSERT_TRUE(showsPicture(browser, page)) << "session " << session << "\n" << diagnosticsOf(browser, page);
        const QString viewer = socketIdOf(browser, page);
        switch (ending) {
        case Ending::Leave: browser.eval(page, "zarvo.leave(); return true;"); break;
        case Ending::Close: browser.eval(page, "zarvo.closePeer(); return true;"); break;
        case Ending::Silence: silent->stop(); break;
        }
        if (silent) {
            ++silences;
            stopped.push_back({viewer, page, std::move(silent)});
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return !listedSessions().contains(viewer); }, 15s))
                << "session " << session << "\n"
                << device->output().right(20000).toStdString();
            browser.close(page);
        }
        silentOnesGone();
        if (session == 5 || session == 10 || session == kSessions) {
            ASSERT_TRUE(test::waitUntil(silentOnesGone, kSilenceRemoval)) << "session " << session;
            footprints.insert(session, settledFootprint());
        }
    }
    for (auto it = footprints.cbegin(); it != footprints.cend(); ++it)
        RecordProperty(QStringLiteral("afterSession%1").arg(it.key()).toStdString(), it.value().text().toStdString());
    EXPECT_EQ(device->countInOutput("remote peer silent"), silences);
    // libnice's complaint about an agent dropped while it still held relays on the TURN server.
    EXPECT_EQ(device->countInOutput("alive TURN refreshes"), 0);
    const test::ProcessFootprint fifth = footprints[5];
    test::ProcessFootprint last = footprints[kSessions];
    EXPECT_LE(last.residentKiB, fifth.residentKiB * 115 / 100)
        << fifth.text().toStdString() << " / " << last.text().toStdString();
    // Idle again: the threads and files of the sessions and the capture are gone. A pool's idle thread
    // (GLib's, Qt's) ends some seconds after its last task, so the counts get time to come back.
    test::waitUntil(
        [&] {
            last = test::footprintOf(agentPid());
            return last.threads <= fifth.threads && last.openFiles <= fifth.openFiles;
        },
        kPoolThreadIdle);
    EXPECT_LE(last.threads, fifth.threads) << fifth.text().toStdString() << " / " << last.text().toStdString();
    EXPECT_LE(last.openFiles, fifth.openFiles) << fifth.text().toStdString() << " / " << last.text().toStdString();
}

// The agent closes the viewer's channels and then the connection, so the viewer sees its session
// end at once, however the agent came to end it.
TEST_F(SessionEndTest, TheViewerSeesItsChannelsAndConnectionCloseAtOnce)
{
    struct Case {
        const char *ending;
        std::function<void(int page)> endSession;
        std::function<void()> restore;
    };
    const Case cases[] = {
        {"the viewer leaves", [&](int page) { stage.browser->eval(page, "zarvo.leave(); return true;"); }, [] {}},
        {"the desktop session changes", [&](int) { logind.activate(QString()); }, [&] { logInAgain(); }},
        {"the service stops", [&](int) { device->service().terminate(); }, [] {}},
    };
    for (const Case &endingCase : cases) {
        SCOPED_TRACE(endingCase.ending);
        // The page waits for the agent: it keeps its connection when it leaves or hears of a break.
        const int page = openViewerOn(*stage.browser, QStringLiteral("keepConnection=1"));
        ASSERT_TRUE(showsPicture(*stage.browser, page)) << diagnosticsOf(*stage.browser, page);
        const qint64 ended = QDateTime::currentMSecsSinceEpoch();
        endingCase.endSession(page);
        ASSERT_TRUE(stage.browser->waitFor(
            page, "zarvo.closedAt.ControlChannel && zarvo.closedAt.MessageChannel && zarvo.closedAt.connection", 10s))
            << diagnosticsOf(*stage.browser, page);
        const Json closedAt = stage.browser->eval(page, "return zarvo.closedAt;");
        qint64 lastClosedMs = 0;
        for (const char *what : {"ControlChannel", "MessageChannel", "connection"}) {
            lastClosedMs = std::max(lastClosedMs, closedAt[what].get<qint64>() - ended);
            EXPECT_LE(closedAt[what].get<qint64>() - ended, kViewerToldMs) << what << " " << closedAt.dump();
        }
        RecordProperty(std::string("closedAfterMs when ") + endingCase.ending, int(lastClosedMs));
        endingCase.restore();
    }
}

}  // namespace
}  // namespace zarvo
