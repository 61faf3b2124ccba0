// The screen wall and the UDP side channel of the whole agent, its service started as systemd starts
// it (no DISPLAY: it grabs the logged-in user's screen through the desktop session), against the
// local service, which records every picture and datagram it receives.
#include "agent_session_fixture.h"
#include "wait.h"
#include "x_pointer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUdpSocket>

#include <algorithm>
#include <vector>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using rtc::test::MediaStage;

// What the local service recorded of one picture.
struct Picture {
    qint64 atMs;
    QString url;
};

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 timeOf(const Json &record)
{
    return QDateTime::fromString(toQString(record.at("at")), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// The median time between consecutive moments: one picture held up on its way (a first upload's
// TLS handshake, a busy machine) shifts one moment, not the period.
qint64 medianInterval(const QList<qint64> &moments)
{
    std::vector<qint64> intervals;
    for (qsizetype i = 1; i < moments.size(); ++i)
        intervals.push_back(moments[i] - moments[i - 1]);
    if (intervals.empty())
        return 0;
    const auto middle = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    std::nth_element(intervals.begin(), middle, intervals.end());
    return *middle;
}

class ScreenWallE2eTest : public test::AgentSessionTest {
protected:
    static constexpr int kDelayMs = 800;
    static constexpr int kScale = 20;

    Json adminPost(const QString &hook, const Json &body) { return stage.devserver.adminPost(hook, body); }
    void signal(const char *event, const Json &payload = Json::object())
    {
        ASSERT_EQ(
            adminPost("signal", {{"deskUserUuid", MediaStage::kDeviceCode}, {"event", event}, {"payload", payload}})
                .value("code", 0),
            200);
    }
    // The wall by `transport`: the server's configuration and the same handed over at once (a start
    // fetches the configuration at most once per 4 s).
    void startWall(const char *transport)
    {
        const Json wall{{"maxkb", 100}, {"scale", kScale}, {"quality", 30}, {"delay", kDelayMs}, {"setimg", transport}};
        ASSERT_EQ(adminPost("settings", {{"screenWall", wall}}).value("code", 0), 200);
        signal("updateScreenWallConfig", wall);
        signal("startHandleScreenWallConfig");
    }

    // Until `condition` holds for the admin view, which is asked at most every 200 ms.
    bool waitForAdmin(const std::function<bool(const Json &)> &condition, std::chrono::milliseconds timeout = 20s)
    {
        QElapsedTimer sinceAsked;
        bool met = false;
        test::waitUntil(
            [&] {
                if (sinceAsked.isValid() && sinceAsked.elapsed() < 200)
                    return false;
                sinceAsked.start();
                met = condition(stage.devserver.adminView());
                return met;
            },
            timeout);
        return met;
    }

    // The pictures recorded since `sinceMs` whose record is of kind `via`, oldest first.
    static QList<Picture> pictures(const Json &view, const char *via, qint64 sinceMs)
    {
        QList<Picture> found;
        for (const Json &record : view.at("pictures").at("recent")) {
            if (record.value("via", std::string()) == via && timeOf(record) >= sinceMs && record.value("stored", true))
                found.prepend({timeOf(record), toQString(record.value("url", std::string()))});
        }
        return found;
    }

    // Waits for `count` pictures of kind `via` since `sinceMs`.
    QList<Picture> collect(const char *via, qint64 sinceMs, int count)
    {
        QList<Picture> found;
        waitForAdmin([&](const Json &view) {
            found = pictures(view, via, sinceMs);
            return found.size() >= count;
        });
        return found;
    }

    // The picture the CDN serves at `url`, trusting the local service's CA.
    QImage download(const QString &url)
    {
        QNetworkAccessManager network;
        QNetworkRequest request{QUrl(url)};
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(stage.devserver.caFile()));
        request.setSslConfiguration(tls);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        test::waitUntil([&] { return reply->isFinished(); }, 10s);
        return QImage::fromData(reply->readAll(), "WEBP");
    }

    // The device's UDP address as the local service learned it from the announcements.
    std::optional<std::pair<QString, quint16>> deviceUdpAddress()
    {
        std::optional<std::pair<QString, quint16>> address;
        waitForAdmin([&](const Json &view) {
            const Json addresses = view.at("udp").at("addresses");
            if (!addresses.contains(MediaStage::kDeviceCode))
                return false;
            const Json &entry = addresses.at(MediaStage::kDeviceCode);
            address = {toQString(entry.at("address")), entry.at("port").get<quint16>()};
            return true;
        });
        return address;
    }

    std::string agentOutput() { return device->output().right(4000).toStdString(); }

    // Six pictures by `transport`, recorded as `recordedAs`, at the configured period and scale.
    void expectScaledPicturesAtThePeriod(const char *transport, const char *recordedAs)
    {
        SCOPED_TRACE(transport);
        const qint64 started = nowMs();
        ASSERT_NO_FATAL_FAILURE(startWall(transport));
        const QList<Picture> arrived = collect(recordedAs, started, 6);
        ASSERT_GE(arrived.size(), 6) << agentOutput();
        QList<qint64> moments;
        for (const Picture &picture : arrived)
            moments.append(picture.atMs);
        EXPECT_NEAR(double(medianInterval(moments)), kDelayMs, kDelayMs * 0.2);
        EXPECT_EQ(download(arrived.last().url).size(), QSize(1920 * kScale / 100, 1080 * kScale / 100));
        signal("stopHandleScreenWallConfig");
    }

    // Until a picture of `size` arrives by "http" after `sinceMs`.
    bool aPictureOfSize(const QSize &size, qint64 sinceMs)
    {
        return waitForAdmin([&](const Json &view) {
            const QList<Picture> arrived = pictures(view, "http", sinceMs);
            return !arrived.isEmpty() && download(arrived.last().url).size() == size;
        });
    }
};

TEST_F(ScreenWallE2eTest, EachTransportPublishesScaledPicturesAtItsPeriod)
{
    // "udp" goes by ws here: the deployment does not say the path to the server is private.
    const struct {
        const char *transport;
        const char *recordedAs;  // how the local service records what arrived
    } transports[] = {{"http", "http"}, {"ws", "ws"}, {"udp", "ws"}, {"cdn", "http-url"}};
    for (const auto &t : transports)
        ASSERT_NO_FATAL_FAILURE(expectScaledPicturesAtThePeriod(t.transport, t.recordedAs));
    EXPECT_TRUE(device->output().contains("published over ws instead")) << agentOutput();
}

// Where the deployment says the path to the UDP server is private, "udp" pictures go over plain UDP.
class PrivateUdpPathScreenWallE2eTest : public ScreenWallE2eTest {
protected:
    PrivateUdpPathScreenWallE2eTest() { deviceSettings["udpPathPrivate"] = "1"; }
};

TEST_F(PrivateUdpPathScreenWallE2eTest, UdpPicturesGoOverUdp)
{
    const qint64 started = nowMs();
    ASSERT_NO_FATAL_FAILURE(expectScaledPicturesAtThePeriod("udp", "udp"));
    EXPECT_TRUE(pictures(stage.devserver.adminView(), "ws", started).isEmpty());
    EXPECT_FALSE(device->output().contains("published over ws instead"));
}

TEST_F(ScreenWallE2eTest, CdnPicturesLieUnderTheDeviceKeyOfTheirTime)
{
    const qint64 started = nowMs();
    ASSERT_NO_FATAL_FAILURE(startWall("cdn"));
    const QList<Picture> reported = collect("http-url", started, 1);
    ASSERT_FALSE(reported.isEmpty()) << agentOutput();
    signal("stopHandleScreenWallConfig");
    const QString day = QDateTime::fromMSecsSinceEpoch(reported.first().atMs).toString("yyyy/MM/dd");
    const QRegularExpression address("^https://" + QRegularExpression::escape(stage.devserver.cdnHost()) +
                                     "/zarvo-desk/img/screenwall/AB12CD34/" + QRegularExpression::escape(day) +
                                     "/\\d\\d-\\d\\d-\\d\\d-[A-Za-z0-9]{8}\\.jpg$");
    EXPECT_TRUE(address.match(reported.first().url).hasMatch()) << reported.first().url.toStdString();
    EXPECT_FALSE(download(reported.first().url).isNull());
    // The storage itself received the upload under that key.
    EXPECT_FALSE(collect("upload", started, 1).isEmpty());
}

TEST_F(ScreenWallE2eTest, TheWallEnds10SecondsAfterTheLastStart)
{
    const qint64 started = nowMs();
    ASSERT_NO_FATAL_FAILURE(startWall("http"));
    ASSERT_EQ(collect("http", started, 5).size(), 5) << agentOutput();
    const qint64 lastStart = nowMs();
    ASSERT_NO_FATAL_FAILURE(signal("startHandleScreenWallConfig"));
    // Until no picture has come for three periods.
    QList<Picture> arrived;
    ASSERT_TRUE(waitForAdmin(
        [&](const Json &view) {
            arrived = pictures(view, "http", started);
            return !arrived.isEmpty() && nowMs() - arrived.last().atMs > qint64{3} * kDelayMs &&
                   nowMs() - lastStart > 10'000;
        },
        30s));
    const qint64 lastPicture = arrived.last().atMs - lastStart;
    EXPECT_GT(lastPicture, 10'000 - 2 * kDelayMs);
    EXPECT_LT(lastPicture, 10'000 + kDelayMs);
}

TEST_F(ScreenWallE2eTest, TheUdpChannelAnnouncesAndTakesOnlyTheScreenWallsCommandsFromTheServer)
{
    const qint64 started = nowMs();
    ASSERT_NO_FATAL_FAILURE(startWall("http"));
    // While a wall runs the device announces itself every 2 s.
    QList<qint64> announcements;
    ASSERT_TRUE(waitForAdmin([&](const Json &view) {
        announcements.clear();
        for (const Json &datagram : view.at("udp").at("datagrams").at("recent")) {
            if (datagram.value("type", std::string()) == "updateUdpInfo" && datagram.value("accepted", false) &&
                timeOf(datagram) >= started)
                announcements.prepend(timeOf(datagram));
        }
        return announcements.size() >= 4;
    })) << agentOutput();
    EXPECT_NEAR(double(medianInterval(announcements)), 2000, 400);

    const auto address = deviceUdpAddress();
    ASSERT_TRUE(address);
    // A command from any other port is dropped unread ...
    QUdpSocket stranger;
    stranger.writeDatagram(R"({"msgType":"remoteCmd","data":{"type":"mouseMove","x":0.7531,"y":0.5,"screenid":0}})",
                           QHostAddress(address->first), address->second);
    // ... and one from the server's address is taken only for the screen wall: a source address is easy
    // to forge, so input comes only from a viewer's data channel.
    const auto fromServer = [&](const Json &message) {
        return adminPost("udp-command", {{"deskUserUuid", MediaStage::kDeviceCode}, {"message", message}})
            .value("code", 0);
    };
    const QString display = stage.displayName();
    const QPoint pointerBefore = test::pointerPosition(display);
    ASSERT_EQ(fromServer({{"msgType", "remoteCmd"},
                          {"data", {{"type", "mouseMove"}, {"x", 0.25}, {"y", 0.5}, {"screenid", 0}}}}),
              200);
    // A start renews the wall (and fetches the configuration), an update changes it.
    const Json rescaledWall{{"maxkb", 100}, {"scale", 30}, {"quality", 30}, {"delay", kDelayMs}, {"setimg", "http"}};
    ASSERT_EQ(adminPost("settings", {{"screenWall", rescaledWall}}).value("code", 0), 200);
    const qint64 rescaled = nowMs();
    ASSERT_EQ(fromServer({{"msgType", "startHandleScreenWallConfig"}}), 200);
    ASSERT_EQ(fromServer({{"msgType", "updateScreenWallConfig"}, {"data", {{"scale", 30}}}}), 200);
    EXPECT_TRUE(aPictureOfSize(QSize(1920 * 30 / 100, 1080 * 30 / 100), rescaled)) << agentOutput();
    // The datagrams came in order, so the refused one had been handled before the wall changed.
    EXPECT_EQ(test::pointerPosition(display), pointerBefore);
    EXPECT_TRUE(device->output().contains("UDP command refused")) << agentOutput();
    EXPECT_TRUE(device->output().contains("UDP datagram dropped")) << agentOutput();
    EXPECT_FALSE(device->output().contains("0.7531"));

    // A stop ends the wall at once, long before the watch would.
    const qint64 stopped = nowMs();
    ASSERT_EQ(fromServer({{"msgType", "stopHandleScreenWallConfig"}}), 200);
    QList<Picture> afterStop;
    ASSERT_TRUE(waitForAdmin([&](const Json &view) {
        afterStop = pictures(view, "http", stopped);
        return nowMs() - stopped > qint64{4} * kDelayMs;
    }));
    EXPECT_TRUE(afterStop.isEmpty() || afterStop.last().atMs < stopped + qint64{2} * kDelayMs) << agentOutput();
}

// The wall of a GNOME Wayland login: its pictures come from the compositor, as still pictures of
// every monitor.
class WaylandScreenWallE2eTest : public ScreenWallE2eTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startOnAWaylandLogin({{1280, 720}, {640, 720}})); }
};

TEST_F(WaylandScreenWallE2eTest, PicturesOfEveryMonitorAtThePeriod)
{
    const qint64 started = nowMs();
    ASSERT_NO_FATAL_FAILURE(startWall("http"));
    const QList<Picture> arrived = collect("http", started, 4);
    ASSERT_GE(arrived.size(), 4) << agentOutput();
    signal("stopHandleScreenWallConfig");
    QList<qint64> moments;
    for (const Picture &picture : arrived)
        moments.append(picture.atMs);
    EXPECT_NEAR(double(medianInterval(moments)), kDelayMs, kDelayMs * 0.2);
    // Both monitors side by side in one picture.
    EXPECT_EQ(download(arrived.last().url).size(), QSize(1920 * kScale / 100, 720 * kScale / 100));
    // Each picture's cast ends with it: only the session's own streams remain, if any.
    EXPECT_TRUE(test::waitUntil([&] { return wayland->screenCastNodes() <= 2; }, 10s)) << wayland->screenCastNodes();
}

}  // namespace
}  // namespace zarvo
