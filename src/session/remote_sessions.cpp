#include "remote_sessions.h"

#include "core/async.h"
#include "core/controller.h"
#include "core/deployment_settings.h"
#include "core/log.h"
#include "core/masking.h"
#include "core/random_string.h"
#include "file_chunks.h"
#include "json_members.h"
#include "platform/zarvo_simulator_platform.h"
#include "rtc/rtc_class.h"
#include "rtc/screen_streams.h"
#include "rtc/stream_tuning.h"
#include "rtc_remote_peer.h"
#include "session_cleanup.h"
#include "session_context.h"
#include "session_list.h"
#include "stream_target.h"
#include "toast.h"
#include "value_text.h"

#include <QPointer>

namespace zarvo {

namespace {

constexpr int kRefusalToastMs = 2000;
constexpr int kOfferToastMs = 3000;
constexpr double kUnparsedOfferBitrate = 0.1;

QString storeText(const QVariantMap &server, const char *name)
{
    return server.value(QString::fromLatin1(name)).toString();
}

Json candidateJson(const rtc::IceCandidate &candidate)
{
    Json line = Json::object();
    line["candidate"] = candidate.candidate ? Json(toStd(*candidate.candidate)) : Json();
    line["sdpMid"] = candidate.sdpMid ? Json(toStd(*candidate.sdpMid)) : Json();
    line["sdpMLineIndex"] = candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json();
    return line;
}

rtc::IceCandidate candidateOf(const Json &candidate)
{
    rtc::IceCandidate parsed;
    if (const Json text = memberOf(candidate, "candidate"); text.is_string())
        parsed.candidate = toQString(text);
    if (const Json mid = memberOf(candidate, "sdpMid"); mid.is_string())
        parsed.sdpMid = toQString(mid);
    if (const Json index = memberOf(candidate, "sdpMLineIndex"); index.is_number_integer())
        parsed.sdpMLineIndex = index.get<int>();
    return parsed;
}

}  // namespace

RemoteSessions::RemoteSessions(SessionContext &context, SessionCleanup &cleanup)
    : m_context(context), m_cleanup(cleanup)
{
}

void RemoteSessions::registerHandlers(const WsClass::Socket &socket)
{
    socket->on(QStringLiteral("startRtcResult"),
               [this](const Json &arguments) { handleWsStartRtcResult(firstArgument(arguments)); });
    socket->on(QStringLiteral("nativeWebRtcAnswer"),
               [this](const Json &arguments) { detach(handleWsNativeWebRtcAnswer(firstArgument(arguments))); });
    socket->on(QStringLiteral("nativeWebRtcCandidate"),
               [this](const Json &arguments) { detach(handleWsNativeWebRtcCandidate(firstArgument(arguments))); });
}

void RemoteSessions::handleWsStartRtcResult(const Json &payload)
{
    zarvoPrint(QStringLiteral("===startRtcResult==="), shown(payload));
    const Json code = memberOf(payload, "code");
    if (!code.is_number_integer() || code.get<qint64>() != 0) {
        showToastEverywhere(m_context.view, textOf(payload, "msg"), kRefusalToastMs);
        return;
    }
    const Json data = memberOf(payload, "data");
    if (!data.is_object()) {
        zarvoPrint(QStringLiteral("startRtcResult without session parameters"));
        return;
    }
    m_context.rtcParams = data;
    m_context.selectScreen.clear();
    for (const Json &screen : memberOf(data, "selectScreen")) {
        if (screen.is_number_integer())
            m_context.selectScreen.append(screen.get<int>());
    }
    m_context.sender = textOf(data, "sender");
    detach(handleStartRemote(m_context.sender, textOf(data, "deskUserUuid")));
}

RemoteSessions::TurnChoice RemoteSessions::chooseTurnServer() const
{
    const Json &params = m_context.rtcParams;
    if (memberOf(params, "forceUseMasterTurnserver") == Json(true)) {
        const Json server = parseJson(textOf(params, "turnServer"));
        return {textOf(server, "urls"), textOf(server, "username"), textOf(server, "credential")};
    }
    const Controller &store = m_context.store;
    const QVariantMap custom = store.customTurnServer.get();
    const QVariantMap server = custom.value(QStringLiteral("open")).toBool() ? custom : store.turnServer.get();
    return {storeText(server, "urls"), storeText(server, "username"), storeText(server, "credential")};
}

QCoro::Task<> RemoteSessions::handleStartRemote(QString sender, QString deskUserUuid)
{
    auto created = std::make_unique<rtc::RTCClass>(
        sender, deskUserUuid, [this] { dataChannelOpenCb(); },
        [this](const rtc::DataChannelMessage &message) { dataChannelMessageCb(message); },
        [this, sender](const QString &) { closeCb(sender); }, m_factory);
    QPointer<rtc::RTCClass> rtc = created.get();
    m_context.rtcMap[sender] = std::make_shared<RtcRemotePeer>(std::move(created));
    armSessionTimeout(sender);
    try {
        const TurnChoice turn = chooseTurnServer();
        if (turn.urls.isEmpty()) {
            showToastEverywhere(m_context.view, QStringLiteral("中继服务器为空"), kRefusalToastMs);
            co_return;
        }
        // The session may end (closed, replaced, timed out) at every wait below.
        const auto ended = [&rtc] { return !rtc || !rtc->peerConnection(); };
        co_await rtc->init(turn.urls, turn.username, turn.credential);
        if (ended())
            throw std::runtime_error("the session ended while it started");
        QObject::connect(rtc->peerConnection(), &rtc::PeerConnection::iceCandidate, rtc,
                         [this, sender, deskUserUuid](const rtc::IceCandidate &candidate) {
                             sendCandidate(sender, deskUserUuid, candidate);
                         });
        const auto desktop = co_await desktopFor(sender, deskUserUuid);
        if (!desktop)
            co_return;
        if (const QString refusal = co_await handleStream(*desktop); !refusal.isEmpty()) {
            if (m_context.breakRemote)
                m_context.breakRemote(deskUserUuid, sender, refusal);
            co_return;
        }
        if (ended())
            throw std::runtime_error("the session ended while it started");
        rtc::addSessionTracks(*rtc->peerConnection(), m_context.screenStreams, m_context.selectScreen);
        const auto offer = co_await handleOffer(sender);
        co_await applyInitialStreamParameters();
        if (!m_context.ws) {
            zarvoPrint(QStringLiteral("ws错误"));
            co_return;
        }
        if (!offer)
            throw std::runtime_error("no offer to send");
        const Controller &store = m_context.store;
        Json data = Json::object();
        data["room_id"] = toStd(store.deskUserUuid.get());
        data["deskUserUuid"] = toStd(store.deskUserUuid.get());
        data["remoteDeskUserUuid"] = toStd(textOf(m_context.rtcParams, "deskUserUuid"));
        data["sender"] = toStd(store.socketId.get());
        data["receiver"] = toStd(textOf(m_context.rtcParams, "sender"));
        data["sdp"] = Json{{"type", "offer"}, {"sdp", toStd(offer->sdp)}};
        m_context.ws->send(QStringLiteral("nativeWebRtcOffer"), zarvoGetRandomString(8), data);
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()), QStringLiteral("handleStartRemote错误"));
    }
}

QCoro::Task<> RemoteSessions::applyInitialStreamParameters()
{
    const Json &params = m_context.rtcParams;
    co_await rtc::changeMinBitrate(tuningTarget(m_context), textForm(memberOf(params, "minBitrate")));
    co_await rtc::changeMaxBitrate(tuningTarget(m_context), textForm(memberOf(params, "maxBitrate")));
    co_await rtc::changeResolutionRatio(tuningTarget(m_context), textForm(memberOf(params, "resolutionRatio")));
    co_await rtc::changeDegradationPreference(tuningTarget(m_context),
                                              textForm(memberOf(params, "degradationPreference")));
    co_await rtc::changeMaxFramerate(tuningTarget(m_context), textForm(memberOf(params, "maxFramerate")));
}

void RemoteSessions::sendCandidate(const QString &sender, const QString &remoteDeskUserUuid,
                                   const rtc::IceCandidate &candidate)
{
    if (!m_context.ws)
        return;
    const Controller &store = m_context.store;
    Json data = Json::object();
    data["candidate"] = candidateJson(candidate);
    data["sender"] = toStd(store.socketId.get());
    data["receiver"] = toStd(sender);
    data["room_id"] = toStd(m_context.roomId);
    data["deskUserUuid"] = toStd(store.deskUserUuid.get());
    data["remoteDeskUserUuid"] = toStd(remoteDeskUserUuid);
    m_context.ws->send(QStringLiteral("nativeWebRtcCandidate"), zarvoGetRandomString(8), data);
}

QCoro::Task<std::optional<OnlineAccount::ServedDesktop>> RemoteSessions::desktopFor(QString sender,
                                                                                    QString deskUserUuid)
{
    const auto alive = m_lifetime.token();
    const OnlineAccount::ServedDesktop desktop = co_await m_context.onlineAccount.servedDesktop();
    if (!alive)
        co_return std::nullopt;
    if (!desktop.display) {
        zarvoPrint(QStringLiteral("handleStream catch"), desktop.refusal);
        if (m_context.breakRemote)
            m_context.breakRemote(deskUserUuid, sender, desktop.refusal);
    }
    if (!desktop.display)
        co_return std::nullopt;
    co_return desktop;
}

QCoro::Task<QString> RemoteSessions::handleStream(OnlineAccount::ServedDesktop desktop)
{
    // A session that starts while another one captures waits for that capture instead of
    // capturing every screen a second time.
    const auto alive = m_lifetime.token();
    while (m_capturing) {
        co_await NextWake(m_streamsCaptured);
        if (!alive)
            co_return QString();
    }
    if (!m_context.screenStreams.isEmpty())
        co_return QString();
    m_capturing = true;
    // The screens as they are now: a monitor may have come or gone, or the X server started again with
    // another layout, since they were last read.
    co_await m_context.display.getAllScreenResolutions();
    if (!alive)
        co_return QString();
    QVariantList monitors;
    for (const auto &[screenId, monitor] : m_context.display.screenResolutions())
        monitors.append(monitor);
    rtc::CaptureSettings settings;
    settings.hideCursor = memberOf(m_context.rtcParams, "hide_cursor") == Json(true);
    settings.audioInput = textOf(m_context.rtcParams, "audioInput");
    settings.displayName = desktop.display.value_or(QString());
    QList<rtc::ScreenStream> captured;
    QString refusal;
    if (desktop.type == QLatin1String("wayland")) {
        // The compositor streams its monitors; the holder of its session hands over their connections.
        try {
            QList<CompositorStream> screens = co_await ZarvoSimulatorPlatform::instance().openCompositorStreams();
            if (alive)
                captured = co_await rtc::captureCompositorStreams(std::move(screens), settings);
        } catch (const NativeError &error) {
            refusal = error.message();
            zarvoPrint(QStringLiteral("handleStream catch"), refusal);
        }
    } else {
        captured = co_await rtc::captureScreenStreams(monitors, settings);
    }
    if (!alive)
        co_return QString();
    m_context.screenStreams = std::move(captured);
    m_capturing = false;
    zarvoPrint(QStringLiteral("handleStream captured"), QString::number(m_context.screenStreams.size()));
    emit m_streamsCaptured.fired();
    co_return refusal;
}

double RemoteSessions::offerBitrate() const
{
    bool parsed = false;
    const double value = textForm(memberOf(m_context.rtcParams, "maxBitrate")).toDouble(&parsed);
    return parsed ? value : kUnparsedOfferBitrate;
}

QCoro::Task<std::optional<rtc::SessionDescription>> RemoteSessions::handleOffer(QString sender)
{
    std::optional<rtc::SessionDescription> offer;
    if (const auto session = m_context.rtcMap.find(sender); session != m_context.rtcMap.end()) {
        const std::shared_ptr<RemotePeer> peer = session->second;
        offer = co_await peer->handleOffer(offerBitrate());
    }
    if (!offer) {
        zarvoPrint(QStringLiteral("handleOffer错误"));
        showToastEverywhere(m_context.view, QStringLiteral("handleOffer错误"), kOfferToastMs);
    }
    co_return offer;
}

QCoro::Task<> RemoteSessions::handleWsNativeWebRtcAnswer(Json payload)
{
    zarvoPrint(QStringLiteral("===nativeWebRtcAnswer==="), shown(payload));
    const auto session = m_context.rtcMap.find(textOf(payload, "sender"));
    if (session == m_context.rtcMap.end())
        co_return;
    const std::shared_ptr<RemotePeer> peer = session->second;
    if (co_await peer->handleAnswer(textOf(memberOf(payload, "sdp"), "sdp"), offerBitrate()))
        zarvoPrint(QStringLiteral("设置answer成功"));
}

QCoro::Task<> RemoteSessions::handleWsNativeWebRtcCandidate(Json payload)
{
    zarvoPrint(QStringLiteral("===nativeWebRtcCandidate==="), shown(payload));
    const auto session = m_context.rtcMap.find(textOf(payload, "sender"));
    if (session == m_context.rtcMap.end())
        co_return;
    const std::shared_ptr<RemotePeer> peer = session->second;
    co_await peer->handleAddIceCandidate(candidateOf(memberOf(payload, "candidate")));
}

void RemoteSessions::armSessionTimeout(const QString &sender)
{
    m_sessionTimeouts[sender] = Clock::instance().callAfter(DeploymentSettings::instance().sessionTimeout(),
                                                            [this, sender] { onSessionTimeout(sender); });
}

void RemoteSessions::onSessionTimeout(const QString &sender)
{
    m_sessionTimeouts.erase(sender);
    const auto session = m_context.rtcMap.find(sender);
    if (session == m_context.rtcMap.end() || session->second->dataChannelOpen())
        return;
    // Dropping the entry also ends its peer connection: a half-made session keeps nothing running.
    zarvoPrint(QStringLiteral("session timed out without an open channel"), sender);
    m_context.rtcMap.erase(session);
    detach(m_cleanup.handleClose());
    handleShowRtcMap(m_context);
}

void RemoteSessions::dataChannelOpenCb()
{
    zarvoPrint(QStringLiteral("===dataChannelOpenCb==="));
    detach(m_context.display.disableVisualEffects(true, true));
    handleShowRtcMap(m_context);
}

void RemoteSessions::closeCb(const QString &sender)
{
    zarvoPrint(QStringLiteral("移除rtc"), sender);
    if (const auto session = m_context.rtcMap.find(sender); session != m_context.rtcMap.end()) {
        const auto peer = session->second;
        m_context.rtcMap.erase(session);
        peer->close();
    }
    m_sessionTimeouts.erase(sender);
    detach(m_cleanup.handleClose());
    handleShowRtcMap(m_context);
}

void RemoteSessions::dataChannelMessageCb(const rtc::DataChannelMessage &message)
{
    try {
        if (message.binary) {
            zarvoPrint(QStringLiteral("二进制消息"));
            collectFileChunk(m_context.fileChunks, message.data);
        } else if (m_context.handleMsg) {
            m_context.handleMsg(message.text(), CommandSource::DataChannel);
        }
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
        zarvoPrint(QStringLiteral("jsonDecode错误"));
    }
}

}  // namespace zarvo
