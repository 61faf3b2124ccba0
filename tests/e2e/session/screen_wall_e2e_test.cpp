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
};

TEST_F(ScreenWallE2eTest, EachTransportPublishesScaledPicturesAtItsPeriod)
{
    const struct {
        const char *transport;
        const char *recordedAs;  // how the local service records what arrived
    } transports[] = {{"http", "http"}, {"ws", "ws"}, {"udp", "udp"}, {"cdn", "http-url"}};
    for (const auto &t : transports) {
        const qint64 started = nowMs();
        ASSERT_NO_FATAL_FAILURE(startWall(t.transport));
        const QList<Picture> arrived = collect(t.recordedAs, started, 6);
        ASSERT_GE(arrived.size(), 6) << t.transport << "\n" << agentOutput();
        QList<qint64> moments;
        for (const Picture &picture : arrived)
            moments.append(picture.atMs);
        EXPECT_NEAR(double(medianInterval(moments)), kDelayMs, kDelayMs * 0.2) << t.transport;
        const QImage image = download(arrived.last().url);
        EXPECT_EQ(image.size(), QSize(1920 * kScale / 100, 1080 * kScale / 100)) << t.transport;
        signal("stopHandleScreenWallConfig");
    }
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

TEST_F(ScreenWallE2eTest, TheUdpChannelAnnouncesAndTakesCommandsOnlyFromTheServer)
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
    // ... one from the server is carried out.
    const Json command{{"msgType", "remoteCmd"},
                       {"data", {{"type", "mouseMove"}, {"x", 0.25}, {"y", 0.5}, {"screenid", 0}}}};
    ASSERT_EQ(
        adminPost("udp-command", {{"deskUserUuid", MediaStage::kDeviceCode}, {"message", command}}).value("code", 0),
        200);
    const QString display = stage.displayName();
    EXPECT_TRUE(test::waitUntil([&] { return test::pointerPosition(display) == QPoint(240, 540); }, 10s))
        << test::pointerPosition(display).x() << "," << test::pointerPosition(display).y() << "\n"
        << agentOutput();
    EXPECT_TRUE(device->output().contains("UDP datagram dropped")) << agentOutput();
    EXPECT_FALSE(device->output().contains("0.7531"));
    signal("stopHandleScreenWallConfig");
}

}  // namespace
}  // namespace zarvo
