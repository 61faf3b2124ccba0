// Sessions that end badly or often: a viewer that goes silent, the soak of many sessions in a row, and
// the viewer told at once when the agent ends its session.
#include "agent_session_fixture.h"
#include "gst_live_objects.h"
#include "process_tree.h"
#include "silent_browser.h"
#include "wait.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <iostream>
#include <list>
#include <vector>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using rtc::test::BrowserDriver;
using rtc::test::MediaStage;

// A silent viewer's session is gone within this (the agent notices within 10 s).
constexpr auto kSilenceRemoval = 15s;
constexpr qint64 kFirstPictureMs = 2000;
constexpr qint64 kViewerToldMs = 1000;
// Qt's pool keeps an idle thread 30 s, GLib's 15 s.
constexpr auto kPoolThreadIdle = 45s;
// The service's resident memory in the soak: the allocators and GStreamer's caches fill over the first
// couple of hundred cycles (up to +35 % over the baseline after five); after that it may grow by little
// per cycle (some 70 KiB measured).
constexpr qint64 kWarmUpGrowthPercent = 150;
constexpr int kSettledAfterCycle = 200;
constexpr qint64 kSettledGrowthKiBPerCycle = 150;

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
    // Makes the desktop session active again and waits until the agent's UI there has handed the service
    // its account again.
    void logInAgain()
    {
        const int handOvers = accountHandOvers();
        logind.activate(QStringLiteral("c1"));
        ASSERT_TRUE(test::waitUntil([&] { return accountHandOvers() > handOvers; }, 30s))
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

// Connect, stream, disconnect, over and over: the cycles end in turn by a clean leave, a dropped
// connection, a viewer gone silent, a data channel never opened and a viewer gone in the middle of a
// file; every other cycle a second viewer watches beside the first. ZARVO_SOAK_CYCLES sets the number
// of cycles (scripts/soak runs a thousand). The service's footprint is sampled idle after the first
// cycles and every kSampleEvery cycles; the figures are test properties.
class SoakTest : public SessionEndTest {
protected:
    // A viewer whose channel never opens is dropped after this, not the default 30 s.
    SoakTest() { deviceSettings = Json{{"sessionTimeout", std::to_string(kSessionTimeout.count())}}; }

    void SetUp() override
    {
        deviceDiagnostics = liveObjects.environment();
        ASSERT_NO_FATAL_FAILURE(SessionEndTest::SetUp());
        // A changing screen keeps the picture coming: a still one sends a frame only now and then.
        QObject::connect(&screenChanges, &QTimer::timeout, [this, step = 0]() mutable {
            stage.scene->fill(0, ++step % 2 ? MediaStage::kLeftColour : MediaStage::kRightColour);
        });
        screenChanges.start(100);
    }

    static constexpr std::chrono::seconds kSessionTimeout{10};
    static constexpr int kSampleEvery = 50;
    static constexpr int kWarmUpCycles = 5;
    static constexpr qint64 kStreamMs = 2000;
    // What the agent prints for each binary frame; the 200,000 bytes of an unfinished file in 16 KiB chunks.
    static constexpr const char *kBinaryFrameLine = "二进制消息";
    static constexpr int kUnfinishedFileChunks = 13;

    test::GstLiveObjects liveObjects;
    QTimer screenChanges;
};

int soakCycles()
{
    bool valid = false;
    const int cycles = qEnvironmentVariableIntValue("ZARVO_SOAK_CYCLES", &valid);
    return valid && cycles > 0 ? cycles : 50;
}

TEST_F(SoakTest, ConnectStreamDisconnectCyclesLeaveNothingBehind)
{
    enum class Ending { Leave, Dropped, Silence, ChannelNeverOpened, GoneMidFile };
    const int cycles = soakCycles();
    struct Sample {
        test::ProcessFootprint footprint;
        int elements = -1;
    };
    QMap<int, Sample> samples;
    // Viewers the agent must find gone by itself (silent, or a channel never opened): the next cycle
    // starts while it still waits for them. A silent one's browser wakes once its session is dropped
    // and serves a later silent viewer.
    struct Unattended {
        QString viewer;
        int page;
        std::unique_ptr<test::SilentBrowser> browser;  // none: a page of the stage's browser
    };
    std::list<Unattended> unattended;
    std::vector<std::unique_ptr<test::SilentBrowser>> awake;
    const auto unattendedGone = [&] {
        const QStringList listed = listedSessions();
        for (auto it = unattended.begin(); it != unattended.end();) {
            if (listed.contains(it->viewer)) {
                ++it;
                continue;
            }
            if (it->browser) {
                it->browser->resume();
                it->browser->driver().close(it->page);
                awake.push_back(std::move(it->browser));
            } else {
                stage.browser->close(it->page);
            }
            it = unattended.erase(it);
        }
        return unattended.empty();
    };
    const auto endedByViewer = [&](BrowserDriver &browser, int page, const QString &viewer, int cycle) {
        ASSERT_TRUE(test::waitUntil([&] { return !listedSessions().contains(viewer); }, 15s))
            << "cycle " << cycle << "\n"
            << device->output().right(20000).toStdString();
        browser.close(page);
    };
    int silences = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const auto ending = Ending(cycle % 5);
        std::unique_ptr<test::SilentBrowser> silent;
        if (ending == Ending::Silence) {
            if (awake.empty())
                awake.push_back(std::make_unique<test::SilentBrowser>());
            silent = std::move(awake.back());
            awake.pop_back();
        }
        BrowserDriver &browser = silent ? silent->driver() : *stage.browser;
        QElapsedTimer streaming;
        streaming.start();
        const int page =
            openViewerOn(browser, ending == Ending::ChannelNeverOpened ? QStringLiteral("noChannel=1") : QString());
        // Without its channel a viewer has until the time-out: its first frames are enough.
        const char *shown = ending == Ending::ChannelNeverOpened
                                ? "Object.values(zarvo.screens).some(s => s.frames > 0)"
                                : "zarvo.dataChannelOk && Object.values(zarvo.screens).some(s => s.frames > 5)";
        ASSERT_TRUE(browser.waitFor(page, shown, 40s)) << "cycle " << cycle << "\n" << diagnosticsOf(browser, page);
        const QString viewer = socketIdOf(browser, page);
        const bool overlapped = cycle % 2 == 0;
        int second = -1;
        if (overlapped) {
            second = openViewerOn(*stage.browser);
            ASSERT_TRUE(showsPicture(*stage.browser, second)) << "cycle " << cycle << "\n"
                                                              << diagnosticsOf(*stage.browser, second);
        }
        test::waitUntil([&] { return streaming.elapsed() >= kStreamMs; }, 10s);

        switch (ending) {
        case Ending::Leave: browser.eval(page, "zarvo.leave(); return true;"); break;
        case Ending::Dropped: browser.eval(page, "zarvo.closePeer(); return true;"); break;
        case Ending::Silence: silent->stop(); break;
        case Ending::ChannelNeverOpened: break;
        case Ending::GoneMidFile: {
            // Chunks, no closing message; the viewer goes once the agent has had them all.
            const int framesBefore = device->countInOutput(kBinaryFrameLine);
            ASSERT_NE(browser.eval(page, "return zarvo.sendFileChunks('z'.repeat(200000));"), Json(nullptr));
            ASSERT_TRUE(test::waitUntil([&] {
                return device->countInOutput(kBinaryFrameLine) >= framesBefore + kUnfinishedFileChunks;
            })) << "cycle "
                << cycle << "\n"
                << diagnosticsOf(browser, page);
            browser.eval(page, "zarvo.closePeer(); return true;");
            break;
        }
        }
        switch (ending) {
        case Ending::Silence:
            ++silences;
            unattended.push_back({viewer, page, std::move(silent)});
            break;
        case Ending::ChannelNeverOpened: unattended.push_back({viewer, page, nullptr}); break;
        default: ASSERT_NO_FATAL_FAILURE(endedByViewer(browser, page, viewer, cycle));
        }
        if (overlapped) {
            const QString secondViewer = socketIdOf(*stage.browser, second);
            stage.browser->eval(second, "zarvo.leave(); return true;");
            ASSERT_NO_FATAL_FAILURE(endedByViewer(*stage.browser, second, secondViewer, cycle));
        }
        unattendedGone();
        if (cycle == kWarmUpCycles || cycle % kSampleEvery == 0 || cycle == cycles) {
            ASSERT_TRUE(test::waitUntil(unattendedGone, kSilenceRemoval)) << "cycle " << cycle;
            Sample sample{settledFootprint()};
            const std::optional<int> elements = liveObjects.elementsIn(agentPid());
            ASSERT_TRUE(elements.has_value()) << "cycle " << cycle << ": the agent listed no GStreamer objects";
            sample.elements = *elements;
            samples.insert(cycle, sample);
            std::cout << "cycle " << cycle << ": " << sample.footprint.text().toStdString() << ", " << sample.elements
                      << " GStreamer elements" << std::endl;
        }
    }
    for (auto it = samples.cbegin(); it != samples.cend(); ++it)
        RecordProperty(QStringLiteral("afterCycle%1").arg(it.key()).toStdString(),
                       QStringLiteral("%1, %2 GStreamer elements")
                           .arg(it.value().footprint.text())
                           .arg(it.value().elements)
                           .toStdString());
    EXPECT_EQ(device->countInOutput("remote peer silent"), silences);
    // libnice's complaint about an agent dropped while it still held relays on the TURN server.
    EXPECT_EQ(device->countInOutput("alive TURN refreshes"), 0);
    // Nothing of the unfinished files reached the user's folder.
    const QDir downloads(stage.userDesktop->user().home() + QStringLiteral("/Downloads"));
    EXPECT_TRUE(downloads.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << downloads.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();

    const Sample first = samples[kWarmUpCycles];
    for (auto it = samples.cbegin(); it != samples.cend(); ++it) {
        EXPECT_EQ(it.value().elements, first.elements) << "cycle " << it.key();
        const qint64 resident = it.value().footprint.residentKiB;
        if (it.key() <= kSettledAfterCycle)
            EXPECT_LE(resident, first.footprint.residentKiB * kWarmUpGrowthPercent / 100) << "cycle " << it.key();
        else
            EXPECT_LE(resident, samples[kSettledAfterCycle].footprint.residentKiB +
                                    kSettledGrowthKiBPerCycle * (it.key() - kSettledAfterCycle))
                << "cycle " << it.key();
    }
    Sample last = samples.last();
    // Idle again: the threads and files of the sessions and the capture are gone. A pool's idle thread
    // (GLib's, Qt's) ends some seconds after its last task, so the counts get time to come back.
    test::waitUntil(
        [&] {
            last.footprint = test::footprintOf(agentPid());
            return last.footprint.threads <= first.footprint.threads &&
                   last.footprint.openFiles <= first.footprint.openFiles;
        },
        kPoolThreadIdle);
    EXPECT_LE(last.footprint.threads, first.footprint.threads)
        << first.footprint.text().toStdString() << " / " << last.footprint.text().toStdString();
    EXPECT_LE(last.footprint.openFiles, first.footprint.openFiles)
        << first.footprint.text().toStdString() << " / " << last.footprint.text().toStdString();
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
