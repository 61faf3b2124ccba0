#include "device_harness.h"

#include "core/async.h"
#include "core/random_string.h"
#include "signalling/socket_io_url.h"
#include "wait.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include <cmath>

namespace zarvo::rtc::test {

namespace {

// A data-channel value as the session starter passes it on: integers in digits, reals with a point.
QString textForm(const Json &value)
{
    if (value.is_string())
        return toQString(value);
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_float()) {
        QString text = QString::number(value.get<double>(), 'g', QLocale::FloatingPointShortest);
        return text.contains('.') || text.contains('e') ? text : text + ".0";
    }
    return QString::fromStdString(value.dump());
}

}  // namespace

DeviceHarness::DeviceHarness(Settings settings) : m_settings(std::move(settings))
{
    clock.start();
    socketio::SocketIoClient::Options options;
    options.url = socketio::socketIoUrl(m_settings.signallingUrl, QStringLiteral("/rtc"), {});
    m_socket = std::make_shared<socketio::SocketIoClient>(options);
    m_socket->onConnect([this](const Json &) {
        send(QStringLiteral("join"),
             Json{{"deskUserUuid", toStd(m_settings.deviceCode)}, {"roomId", toStd(m_settings.deviceCode)}});
    });
    m_socket->on(QStringLiteral("joinResult"),
                 [this](const Json &arguments) { m_joined = arguments.at(0).value("code", -1) == 0; });
    m_socket->on(QStringLiteral("startRtcResult"), [this](const Json &arguments) {
        const Json &payload = arguments.at(0);
        if (payload.value("code", -1) == 0)
            zarvo::detach(startSession(payload.at("data")));
    });
    m_socket->on(QStringLiteral("nativeWebRtcAnswer"), [this](const Json &arguments) {
        const Json &payload = arguments.at(0);
        const auto found = m_rtcMap.find(toQString(payload.at("sender")));
        if (found != m_rtcMap.end())
            zarvo::detach([](QCoro::Task<bool> answer) -> QCoro::Task<> {
                co_await std::move(answer);
            }(found->second->handleAnswer(toQString(payload.at("sdp").at("sdp")), 3)));
    });
    m_socket->on(QStringLiteral("nativeWebRtcCandidate"), [this](const Json &arguments) {
        const Json &payload = arguments.at(0);
        const auto found = m_rtcMap.find(toQString(payload.at("sender")));
        if (found == m_rtcMap.end())
            return;
        const Json &candidate = payload.at("candidate");
        IceCandidate parsed;
        if (candidate.contains("candidate") && candidate["candidate"].is_string())
            parsed.candidate = toQString(candidate["candidate"]);
        if (candidate.contains("sdpMid") && candidate["sdpMid"].is_string())
            parsed.sdpMid = toQString(candidate["sdpMid"]);
        if (candidate.contains("sdpMLineIndex") && candidate["sdpMLineIndex"].is_number_integer())
            parsed.sdpMLineIndex = candidate["sdpMLineIndex"].get<int>();
        zarvo::detach([](QCoro::Task<bool> added) -> QCoro::Task<> {
            co_await std::move(added);
        }(found->second->handleAddIceCandidate(parsed)));
    });
    m_socket->on(QStringLiteral("leaveRemoteResult"),
                 [this](const Json &arguments) { endSession(toQString(arguments.at(0).value("sender", ""))); });
    m_socket->open();
}

DeviceHarness::~DeviceHarness()
{
    m_socket->removeAllListeners();
    m_socket->disconnect();
    for (auto &[viewer, rtc] : m_rtcMap)
        rtc->close();
    m_rtcMap.clear();
    releaseScreenStreams(m_screenStreams);
}

void DeviceHarness::send(const QString &event, Json data)
{
    const Json envelope{{"request_id", toStd(zarvoGetRandomString(8))},
                        {"socket_id", toStd(m_socket->id())},
                        {"time", QDateTime::currentMSecsSinceEpoch()},
                        {"data", std::move(data)}};
    m_socket->emitEvent(event, Json::array({envelope}));
}

QCoro::Task<> DeviceHarness::startSession(Json data)
{
    const QString viewer = toQString(data.at("sender"));
    const QString viewerCode = toQString(data.value("deskUserUuid", ""));
    m_newest = viewer;
    m_selectScreen.clear();
    for (const Json &screen : data.value("selectScreen", Json::array()))
        m_selectScreen.append(screen.get<int>());

    auto created = std::make_unique<RTCClass>(
        viewer, viewerCode, [this, viewer] { openedSessions.append(viewer); },
        [this, viewer](const DataChannelMessage &message) {
            if (!message.binary)
                handleViewerText(viewer, message.text());
        },
        [this, viewer](const QString &) { sessionClosed(viewer); });
    QPointer<RTCClass> rtc = created.get();
    if (auto old = m_rtcMap.find(viewer); old != m_rtcMap.end())
        old->second->close();
    m_rtcMap[viewer] = std::move(created);

    const Json turn = Json::parse(data.value("turnServer", std::string("{}")), nullptr, false);
    co_await rtc->init(toQString(turn.value("urls", "")), toQString(turn.value("username", "")),
                       toQString(turn.value("credential", "")));
    connect(rtc->peerConnection(), &PeerConnection::iceCandidate, this,
            [this, viewer, viewerCode](const IceCandidate &candidate) {
                localCandidates.append(candidate.candidate.value_or(QString()));
                Json line{{"candidate", toStd(candidate.candidate.value_or(QString()))},
                          {"sdpMid", candidate.sdpMid ? Json(toStd(*candidate.sdpMid)) : Json()},
                          {"sdpMLineIndex", candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json()}};
                send(QStringLiteral("nativeWebRtcCandidate"), Json{{"candidate", line},
                                                                   {"sender", toStd(m_socket->id())},
                                                                   {"receiver", toStd(viewer)},
                                                                   {"room_id", toStd(m_settings.deviceCode)},
                                                                   {"deskUserUuid", toStd(m_settings.deviceCode)},
                                                                   {"remoteDeskUserUuid", toStd(viewerCode)}});
            });

    if (m_screenStreams.isEmpty() && !m_capturing) {
        m_capturing = true;
        ++captures;
        m_screenStreams = co_await captureScreenStreams(
            m_settings.monitors, CaptureSettings{data.value("hide_cursor", false),
                                                 toQString(data.value("audioInput", "")), m_settings.displayName});
        m_capturing = false;
    }
    if (!rtc)
        co_return;
    addSessionTracks(*rtc->peerConnection(), m_screenStreams, m_selectScreen);
    const auto offer = co_await rtc->handleOffer(3);
    if (!rtc || !offer)
        co_return;
    co_await changeMinBitrate(newestSession(), textForm(data.value("minBitrate", Json())));
    co_await changeMaxBitrate(newestSession(), textForm(data.value("maxBitrate", Json())));
    co_await changeResolutionRatio(newestSession(), textForm(data.value("resolutionRatio", Json())));
    co_await changeDegradationPreference(newestSession(), textForm(data.value("degradationPreference", Json())));
    co_await changeMaxFramerate(newestSession(), textForm(data.value("maxFramerate", Json())));
    send(QStringLiteral("nativeWebRtcOffer"), Json{{"room_id", toStd(m_settings.deviceCode)},
                                                   {"deskUserUuid", toStd(m_settings.deviceCode)},
                                                   {"remoteDeskUserUuid", toStd(viewerCode)},
                                                   {"sender", toStd(m_socket->id())},
                                                   {"receiver", toStd(viewer)},
                                                   {"sdp", Json{{"type", "offer"}, {"sdp", toStd(offer->sdp)}}}});
}

TuningTarget DeviceHarness::newestSession() const
{
    const auto found = m_rtcMap.find(m_newest);
    QMap<int, QVariantMap> screens;
    for (const QVariant &monitor : m_settings.monitors)
        screens.insert(monitor.toMap().value("id").toInt(), monitor.toMap());
    return TuningTarget{found == m_rtcMap.end() ? nullptr : found->second->peerConnection(), screens, m_selectScreen};
}

void DeviceHarness::handleViewerText(const QString &viewer, const QString &text)
{
    viewerMessages.append(text);
    const Json message = Json::parse(text.toStdString(), nullptr, false);
    if (!message.is_object() || !message.contains("data") || !message["data"].is_object())
        return;
    const std::string type = message.value("msgType", "");
    const Json &data = message["data"];
    const QString val = textForm(data.value("val", Json()));
    if (type == "changeMaxBitrate")
        zarvo::detach(changeMaxBitrate(newestSession(), val));
    else if (type == "changeMinBitrate")
        zarvo::detach(changeMinBitrate(newestSession(), val));
    else if (type == "changeMaxFramerate")
        zarvo::detach(changeMaxFramerate(newestSession(), val));
    else if (type == "changeResolutionRatio")
        zarvo::detach(changeResolutionRatio(newestSession(), val));
    else if (type == "changeDegradationPreference")
        zarvo::detach(changeDegradationPreference(newestSession(), val));
    else if (type == "changeRtcParamsBatch")
        zarvo::detach(
            changeRtcParams(newestSession(), textForm(data.value("degradationPreference", Json())),
                            textForm(data.value("resolutionRatio", Json())), textForm(data.value("maxBitrate", Json())),
                            textForm(data.value("maxFramerate", Json())), textForm(data.value("minBitrate", Json()))));
    else if (type == "delayTest" && m_rtcMap.count(viewer))
        m_rtcMap[viewer]->handleDataChannelSend(
            "delayTestResult", zarvoGetRandomString(8),
            Json{{"timestamp", QDateTime::currentMSecsSinceEpoch()}, {"id", data.value("id", Json())}});
}

void DeviceHarness::sessionClosed(const QString &viewer)
{
    closeReportMs.append(clock.elapsed());
    endSession(viewer);
}

void DeviceHarness::endSession(const QString &viewer)
{
    const auto found = m_rtcMap.find(viewer);
    if (found != m_rtcMap.end()) {
        found->second->close();
        // Deleted on a later turn: this may run inside one of its callbacks.
        found->second.release()->deleteLater();
        m_rtcMap.erase(found);
    }
    if (m_rtcMap.empty())
        releaseScreenStreams(m_screenStreams);
}

}  // namespace zarvo::rtc::test
