#include "webrtcbin_peer_connection.h"

#include "core/async.h"
#include "core/log.h"
#include "gst_elements.h"
#include "gst_promise_task.h"
#include "ice_server_uri.h"
#include "nice_agent.h"
#include "pipeline_retirement.h"

#include <gst/sdp/sdp.h>

namespace zarvo::rtc {

namespace {

// A TURN server answers within a round trip; one that does not keeps the allocation until it expires.
constexpr std::chrono::milliseconds kRelayReleaseLimit{500};

IceConnectionState stateOf(GstWebRTCICEConnectionState state)
{
    switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return IceConnectionState::Checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return IceConnectionState::Connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return IceConnectionState::Completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return IceConnectionState::Failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return IceConnectionState::Disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return IceConnectionState::Closed;
    default: return IceConnectionState::New;
    }
}

GstWebRTCSessionDescription *toGst(const SessionDescription &description)
{
    GstSDPMessage *sdp = nullptr;
    gst_sdp_message_new(&sdp);
    const QByteArray text = description.sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()), guint(text.size()), sdp) !=
            GST_SDP_OK ||
        gst_sdp_message_medias_len(sdp) == 0) {
        gst_sdp_message_free(sdp);
        throw MediaError("not an SDP description");
    }
    GstWebRTCSDPType type = GST_WEBRTC_SDP_TYPE_ANSWER;
    if (description.type == QLatin1String("offer"))
        type = GST_WEBRTC_SDP_TYPE_OFFER;
    else if (description.type == QLatin1String("pranswer"))
        type = GST_WEBRTC_SDP_TYPE_PRANSWER;
    else if (description.type != QLatin1String("answer"))
        throw MediaError(("unknown description type " + description.type).toStdString());
    return gst_webrtc_session_description_new(type, sdp);
}

// The mid of every m-line in order ("" where a media section has none).
QList<QString> midsOf(const QString &sdp)
{
    QList<QString> mids;
    for (const QStringView line : QStringView(sdp).split(QLatin1Char('\n'))) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("m=")))
            mids.append(QString());
        else if (!mids.isEmpty() && trimmed.startsWith(QLatin1String("a=mid:")))
            mids.last() = trimmed.mid(6).toString();
    }
    return mids;
}

// webrtcbin 1.22 offers its data channels without a maximum message size; say the one this side takes.
void advertiseMaxMessageSize(GstSDPMessage *sdp)
{
    const QByteArray bound = QByteArray::number(kMaxMessageBytes);
    for (guint index = 0; index < gst_sdp_message_medias_len(sdp); ++index) {
        // The message owns its media; it only hands them out const.
        auto *media = const_cast<GstSDPMedia *>(gst_sdp_message_get_media(sdp, index));
        if (g_strcmp0(gst_sdp_media_get_media(media), "application") == 0 &&
            !gst_sdp_media_get_attribute_val(media, "max-message-size"))
            gst_sdp_media_add_attribute(media, "max-message-size", bound.constData());
    }
}

}  // namespace

WebrtcbinPeerConnection::Options WebrtcbinPeerConnection::defaultOptions()
{
    Options options;
    options.localAddresses = splitIceUrls(qEnvironmentVariable("ZARVODESK_ICE_ADDRESSES"));
    options.videoCodec = configuredVideoCodec();
    return options;
}

WebrtcbinPeerConnection::WebrtcbinPeerConnection(const RtcConfiguration &configuration, Options options)
    : m_options(std::move(options))
{
    m_pipeline = ElementRef::adopt(makeElement("pipeline"));
    m_webrtcbin = makeElement("webrtcbin");
    gst_util_set_object_arg(G_OBJECT(m_webrtcbin), "bundle-policy", "max-bundle");
    gst_bin_add(GST_BIN(m_pipeline.get()), m_webrtcbin);
    applyIceServers(configuration.iceServers);
    restrictLocalAddresses(m_options.localAddresses);

    m_relay = std::make_shared<LoopRelay>(this);
    m_handlers = {
        LoopRelay::connect(m_webrtcbin, "on-ice-candidate", G_CALLBACK(onIceCandidate), m_relay),
        LoopRelay::connect(m_webrtcbin, "notify::ice-connection-state", G_CALLBACK(onIceConnectionState), m_relay),
        LoopRelay::connect(m_webrtcbin, "on-data-channel", G_CALLBACK(onDataChannel), m_relay),
    };
    GObjectRef<GstBus> bus = GObjectRef<GstBus>::adopt(gst_pipeline_get_bus(GST_PIPELINE(m_pipeline.get())));
    m_busWatch = gst_bus_add_watch(bus.get(), &WebrtcbinPeerConnection::onBusMessage, this);
    // Data channels made before the first offer need the element in READY.
    changeState(m_pipeline.get(), GST_STATE_READY, QStringLiteral("webrtcbin"));
}

WebrtcbinPeerConnection::~WebrtcbinPeerConnection()
{
    close();
}

void WebrtcbinPeerConnection::applyIceServers(const QList<IceServer> &servers)
{
    const WebrtcbinIceServers converted = toWebrtcbinIceServers(servers);
    for (const QString &url : converted.refused)
        zarvoPrint(QStringLiteral("ICE server not usable"), url);
    if (!converted.stunServer.isEmpty())
        g_object_set(m_webrtcbin, "stun-server", converted.stunServer.toUtf8().constData(), nullptr);
    bool relayed = false;
    for (const QString &turn : converted.turnServers) {
        gboolean added = FALSE;
        g_signal_emit_by_name(m_webrtcbin, "add-turn-server", turn.toUtf8().constData(), &added);
        relayed = relayed || added;
        if (!added)
            zarvoPrint(QStringLiteral("TURN server refused"), turn.section(QLatin1Char('@'), -1));
    }
    if (GObjectRef<NiceAgent> agent = niceAgentOf(m_webrtcbin); relayed && agent)
        m_relays = std::make_shared<RelayRelease>(std::move(agent));
}

void WebrtcbinPeerConnection::restrictLocalAddresses(const QStringList &addresses)
{
    if (addresses.isEmpty())
        return;
    const GObjectRef<NiceAgent> agent = niceAgentOf(m_webrtcbin);
    for (const QString &text : addresses) {
        NiceAddress address;
        nice_address_init(&address);
        if (!agent || !nice_address_set_from_string(&address, text.toUtf8().constData()) ||
            !nice_agent_add_local_address(agent.get(), &address))
            zarvoPrint(QStringLiteral("ICE address not usable"), text);
    }
}

DataChannelPtr WebrtcbinPeerConnection::createDataChannel(const QString &label, const DataChannelInit &init)
{
    requireOpen("createDataChannel");
    StructurePtr options(gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, gboolean(init.ordered), "protocol",
                                           G_TYPE_STRING, init.protocol.toUtf8().constData(), "negotiated",
                                           G_TYPE_BOOLEAN, gboolean(init.negotiated), nullptr));
    if (init.maxRetransmits)
        gst_structure_set(options.get(), "max-retransmits", G_TYPE_INT, *init.maxRetransmits, nullptr);
    if (init.maxPacketLifeTime)
        gst_structure_set(options.get(), "max-packet-lifetime", G_TYPE_INT, *init.maxPacketLifeTime, nullptr);
    if (init.id)
        gst_structure_set(options.get(), "id", G_TYPE_INT, *init.id, nullptr);
    GstWebRTCDataChannel *channel = nullptr;
    g_signal_emit_by_name(m_webrtcbin, "create-data-channel", label.toUtf8().constData(), options.get(), &channel);
    if (!channel)
        throw MediaError(("cannot create data channel " + label).toStdString());
    auto wrapper = WebrtcbinDataChannel::create(GObjectRef<GstWebRTCDataChannel>::adopt(channel));
    keepChannel(wrapper);
    return wrapper;
}

RtpSenderPtr WebrtcbinPeerConnection::addTrack(MediaStreamTrackPtr track, const MediaStream &stream)
{
    requireOpen("addTrack");
    if (!track || track->ended())
        throw MediaError("addTrack: the track has ended");
    ++m_startingSenders->waiting;
    auto started = [starting = m_startingSenders] {
        --starting->waiting;
        QMetaObject::invokeMethod(
            &starting->started, [starting] { emit starting->started.fired(); }, Qt::QueuedConnection);
    };
    std::shared_ptr<EncoderBranch> sender;
    try {
        sender = std::make_shared<EncoderBranch>(GST_BIN(m_pipeline.get()), m_webrtcbin, std::move(track), stream.id(),
                                                 m_options.videoCodec, started);
    } catch (...) {
        --m_startingSenders->waiting;
        throw;
    }
    m_senders.append(sender);
    return sender;
}

QList<RtpSenderPtr> WebrtcbinPeerConnection::getSenders() const
{
    QList<RtpSenderPtr> senders;
    for (const auto &sender : m_senders)
        senders.append(sender);
    return senders;
}

void WebrtcbinPeerConnection::ensurePlaying()
{
    if (m_playing)
        return;
    changeState(m_pipeline.get(), GST_STATE_PLAYING, QStringLiteral("webrtcbin"));
    m_playing = true;
}

void WebrtcbinPeerConnection::requireOpen(const char *operation) const
{
    if (m_closed)
        throw MediaError(std::string(operation) + ": the peer connection is closed");
}

QCoro::Task<> WebrtcbinPeerConnection::untilStarted(std::shared_ptr<StartingSenders> senders)
{
    while (senders->waiting > 0)
        co_await NextWake(senders->started);
}

QCoro::Task<SessionDescription> WebrtcbinPeerConnection::createOffer()
{
    requireOpen("createOffer");
    ensurePlaying();
    ElementRef webrtcbin = ElementRef::share(m_webrtcbin);
    try {
        // Frames arrive within a frame time; a dead capture must not hold the session up.
        co_await withTimeLimit(untilStarted(m_startingSenders), std::chrono::seconds(3), QStringLiteral("tracks"));
    } catch (const TimeLimitExceeded &) {
        zarvoPrint(QStringLiteral("createOffer"), QStringLiteral("some tracks had not started; offered without them"));
    }
    SharedStructure reply = co_await awaitGstPromise(
        [webrtcbin](GstPromise *promise) { g_signal_emit_by_name(webrtcbin.get(), "create-offer", nullptr, promise); },
        QStringLiteral("createOffer"));
    GstWebRTCSessionDescription *offer = nullptr;
    if (reply)
        gst_structure_get(reply.get(), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
    if (!offer)
        throw MediaError("createOffer: webrtcbin made no offer");
    advertiseMaxMessageSize(offer->sdp);
    GCharPtr text(gst_sdp_message_as_text(offer->sdp));
    gst_webrtc_session_description_free(offer);
    co_return SessionDescription{QStringLiteral("offer"), QString::fromUtf8(text.get())};
}

QCoro::Task<> WebrtcbinPeerConnection::setLocalDescription(SessionDescription description)
{
    // Kept before the call: local candidates (which name their media by it) may arrive first. Nothing
    // of this object is touched after the wait: it may be gone by then.
    m_localSdp = description.sdp;
    co_await setDescription("set-local-description", std::move(description));
}

QCoro::Task<> WebrtcbinPeerConnection::setRemoteDescription(SessionDescription description)
{
    co_await setDescription("set-remote-description", std::move(description));
}

QCoro::Task<> WebrtcbinPeerConnection::setDescription(const char *signal, SessionDescription description)
{
    requireOpen(signal);
    ensurePlaying();
    std::shared_ptr<GstWebRTCSessionDescription> gstDescription(toGst(description),
                                                                gst_webrtc_session_description_free);
    ElementRef webrtcbin = ElementRef::share(m_webrtcbin);
    co_await awaitGstPromise(
        [webrtcbin, signal, gstDescription](GstPromise *promise) {
            g_signal_emit_by_name(webrtcbin.get(), signal, gstDescription.get(), promise);
        },
        QString::fromLatin1(signal));
}

QCoro::Task<> WebrtcbinPeerConnection::addIceCandidate(IceCandidate candidate)
{
    requireOpen("addIceCandidate");
    const QString text = candidate.candidate.value_or(QString());
    // An empty candidate only marks the end of the remote candidates.
    if (text.isEmpty())
        co_return;
    int mline = candidate.sdpMLineIndex.value_or(-1);
    if (mline < 0 && candidate.sdpMid)
        mline = mlineOfMid(*candidate.sdpMid);
    if (mline < 0)
        throw MediaError("addIceCandidate: neither sdpMLineIndex nor a known sdpMid");
    QString line = text;
    if (line.startsWith(QLatin1String("a=")))
        line = line.mid(2);
    if (!line.startsWith(QLatin1String("candidate:")))
        throw MediaError("addIceCandidate: not a candidate line");
    g_signal_emit_by_name(m_webrtcbin, "add-ice-candidate", guint(mline), line.toUtf8().constData());
}

int WebrtcbinPeerConnection::mlineOfMid(const QString &mid) const
{
    const QList<QString> mids = midsOf(m_localSdp);
    return int(mids.indexOf(mid));
}

void WebrtcbinPeerConnection::keepChannel(const std::shared_ptr<WebrtcbinDataChannel> &channel)
{
    std::erase_if(m_channels, [](const auto &kept) { return kept.expired(); });
    m_channels.push_back(channel);
}

void WebrtcbinPeerConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_relay->detach();
    for (gulong handler : m_handlers)
        g_signal_handler_disconnect(m_webrtcbin, handler);
    m_handlers.clear();
    // The shared capture stops feeding this session now, whatever its pipeline does from here on.
    for (const auto &sender : m_senders)
        sender->stop();
    m_senders.clear();
    // The channels close before the transport goes, so the remote peer sees them close at once.
    for (const auto &kept : m_channels) {
        if (const auto channel = kept.lock())
            channel->closeWithTransport();
    }
    m_channels.clear();
    if (m_busWatch)
        g_source_remove(m_busWatch);
    m_busWatch = 0;
    if (m_playing && m_relays) {
        // Negotiating made the agent allocate relays on the TURN servers; they go before the agent does.
        retirePipeline(
            std::move(m_pipeline), kRetirementLinger, [relays = m_relays] { relays->release(kRelayReleaseLimit); },
            [relays = m_relays] { relays->settle(); });
    } else if (m_playing) {
        retirePipeline(std::move(m_pipeline), kRetirementLinger);
    } else {
        retirePipeline(std::move(m_pipeline), std::chrono::milliseconds(0));
    }
    m_webrtcbin = nullptr;
    m_iceState = IceConnectionState::Closed;
}

void WebrtcbinPeerConnection::setIceState(IceConnectionState state)
{
    if (m_iceState == state)
        return;
    m_iceState = state;
    if (state == IceConnectionState::Connected || state == IceConnectionState::Completed)
        watchForSilence();
    emit iceConnectionStateChange(state);
}

void WebrtcbinPeerConnection::watchForSilence()
{
    // The transports exist once ICE has connected; a reconnection keeps the first watch. Reports come
    // back only for media sent: without tracks there is only the data channel, whose SCTP heartbeats are
    // 30 s apart, so such a session is left to ICE and its channel.
    if (m_silenceWatch || !m_webrtcbin || m_senders.isEmpty())
        return;
    m_silenceWatch = std::make_unique<SilenceWatch>(countArrivals(m_webrtcbin), [this] { onPeerSilent(); });
}

void WebrtcbinPeerConnection::onPeerSilent()
{
    if (m_closed)
        return;
    zarvoPrint(QStringLiteral("remote peer silent"),
               QStringLiteral("nothing arrived for %1 s: the connection counts as disconnected")
                   .arg(SilenceWatch::kLimit.count()));
    setIceState(IceConnectionState::Disconnected);
}

void WebrtcbinPeerConnection::onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer relay)
{
    IceCandidate local{QString::fromUtf8(candidate), std::nullopt, int(mline)};
    LoopRelay::from(relay).postTo<WebrtcbinPeerConnection>([local](WebrtcbinPeerConnection &self) {
        // Browsers match a candidate by its mid as well as by its m-line.
        IceCandidate named = local;
        const QList<QString> mids = midsOf(self.m_localSdp);
        if (*local.sdpMLineIndex < mids.size() && !mids[*local.sdpMLineIndex].isEmpty())
            named.sdpMid = mids[*local.sdpMLineIndex];
        emit self.iceCandidate(named);
    });
}

void WebrtcbinPeerConnection::onIceConnectionState(GstElement *webrtcbin, GParamSpec *, gpointer relay)
{
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(webrtcbin, "ice-connection-state", &state, nullptr);
    const IceConnectionState mapped = stateOf(state);
    LoopRelay::from(relay).postTo<WebrtcbinPeerConnection>(
        [mapped](WebrtcbinPeerConnection &self) { self.setIceState(mapped); });
}

void WebrtcbinPeerConnection::onDataChannel(GstElement *, GstWebRTCDataChannel *channel, gpointer relay)
{
    // Wrapped here, on webrtcbin's thread, so that its handlers exist before its first event.
    auto wrapper = WebrtcbinDataChannel::create(GObjectRef<GstWebRTCDataChannel>::share(channel));
    LoopRelay::from(relay).postTo<WebrtcbinPeerConnection>([wrapper](WebrtcbinPeerConnection &self) {
        self.keepChannel(wrapper);
        emit self.dataChannel(wrapper);
    });
}

gboolean WebrtcbinPeerConnection::onBusMessage(GstBus *, GstMessage *message, gpointer self)
{
    // The bus watch runs on the event loop.
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR && GST_MESSAGE_TYPE(message) != GST_MESSAGE_WARNING)
        return TRUE;
    auto *connection = static_cast<WebrtcbinPeerConnection *>(self);
    GError *error = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        gst_message_parse_error(message, &error, nullptr);
    else
        gst_message_parse_warning(message, &error, nullptr);
    zarvoPrint(QStringLiteral("webrtc pipeline ") + QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))),
               QString::fromUtf8(error ? error->message : "?"));
    if (error)
        g_error_free(error);
    // webrtcbin keeps its ICE state when the remote peer goes away; the first sign is its transport
    // failing to write. That ends the connection as an ICE failure would.
    const bool transportFailed =
        GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && connection->m_webrtcbin &&
        gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(connection->m_webrtcbin));
    if (transportFailed)
        connection->setIceState(IceConnectionState::Failed);
    return TRUE;
}

}  // namespace zarvo::rtc
