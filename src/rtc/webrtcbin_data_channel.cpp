#include "webrtcbin_data_channel.h"

#include "core/log.h"

#include <QCoreApplication>

namespace zarvo::rtc {

namespace {

DataChannelState stateOf(GstWebRTCDataChannelState state)
{
    switch (state) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return DataChannelState::Open;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return DataChannelState::Closing;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED: return DataChannelState::Closed;
    default: return DataChannelState::Connecting;
    }
}

DataChannelState readStateOf(GstWebRTCDataChannel *channel)
{
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
    g_object_get(channel, "ready-state", &state, nullptr);
    return stateOf(state);
}

}  // namespace

std::shared_ptr<WebrtcbinDataChannel> WebrtcbinDataChannel::create(GObjectRef<GstWebRTCDataChannel> channel)
{
    // deleteLater: the last owner may be a closure on one of GStreamer's threads.
    return {new WebrtcbinDataChannel(std::move(channel)),
            [](WebrtcbinDataChannel *wrapper) { wrapper->deleteLater(); }};
}

WebrtcbinDataChannel::WebrtcbinDataChannel(GObjectRef<GstWebRTCDataChannel> channel) : m_channel(std::move(channel))
{
    if (QCoreApplication *application = QCoreApplication::instance())
        moveToThread(application->thread());
    gchar *label = nullptr;
    g_object_get(m_channel.get(), "label", &label, nullptr);
    m_label = QString::fromUtf8(label);
    g_free(label);
    m_relay = std::make_shared<LoopRelay>(this);
    m_inbound = std::make_shared<Inbound>();
    m_inbound->relay = m_relay;
    gpointer instance = m_channel.get();
    m_handlers = {
        LoopRelay::connect(instance, "on-open", G_CALLBACK(onOpen), m_relay),
        LoopRelay::connect(instance, "on-close", G_CALLBACK(onClose), m_relay),
        LoopRelay::connect(instance, "on-error", G_CALLBACK(onError), m_relay),
        LoopRelay::connectShared(instance, "on-message-string", G_CALLBACK(onMessageString), m_inbound),
        LoopRelay::connectShared(instance, "on-message-data", G_CALLBACK(onMessageData), m_inbound),
    };
    // Read after connecting, so that a change in between is reported rather than lost.
    m_state = readStateOf(m_channel.get());
}

WebrtcbinDataChannel::~WebrtcbinDataChannel()
{
    disconnectHandlers();
}

void WebrtcbinDataChannel::disconnectHandlers()
{
    m_relay->detach();
    for (gulong handler : m_handlers)
        g_signal_handler_disconnect(m_channel.get(), handler);
    m_handlers.clear();
}

bool WebrtcbinDataChannel::send(const QString &text)
{
    if (m_state != DataChannelState::Open)
        return false;
    GError *error = nullptr;
    if (gst_webrtc_data_channel_send_string_full(m_channel.get(), text.toUtf8().constData(), &error))
        return true;
    zarvoPrint(QStringLiteral("data channel send failed"), QString::fromUtf8(error ? error->message : "?"));
    g_clear_error(&error);
    return false;
}

bool WebrtcbinDataChannel::send(const QByteArray &data)
{
    if (m_state != DataChannelState::Open)
        return false;
    GBytes *bytes = g_bytes_new(data.constData(), static_cast<gsize>(data.size()));
    GError *error = nullptr;
    const bool sent = gst_webrtc_data_channel_send_data_full(m_channel.get(), bytes, &error);
    g_bytes_unref(bytes);
    if (!sent) {
        zarvoPrint(QStringLiteral("data channel send failed"), QString::fromUtf8(error ? error->message : "?"));
        g_clear_error(&error);
    }
    return sent;
}

void WebrtcbinDataChannel::close()
{
    if (m_state == DataChannelState::Closed || m_state == DataChannelState::Closing)
        return;
    gst_webrtc_data_channel_close(m_channel.get());
}

void WebrtcbinDataChannel::closeWithTransport()
{
    disconnectHandlers();
    close();
    setState(DataChannelState::Closed);
}

void WebrtcbinDataChannel::setState(DataChannelState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void WebrtcbinDataChannel::onOpen(GstWebRTCDataChannel *, gpointer relay)
{
    LoopRelay::from(relay).postTo<WebrtcbinDataChannel>(
        [](WebrtcbinDataChannel &self) { self.setState(DataChannelState::Open); });
}

void WebrtcbinDataChannel::onClose(GstWebRTCDataChannel *, gpointer relay)
{
    LoopRelay::from(relay).postTo<WebrtcbinDataChannel>(
        [](WebrtcbinDataChannel &self) { self.setState(DataChannelState::Closed); });
}

void WebrtcbinDataChannel::onError(GstWebRTCDataChannel *, GError *error, gpointer relay)
{
    const QString message = QString::fromUtf8(error ? error->message : "data channel error");
    LoopRelay::from(relay).postTo<WebrtcbinDataChannel>(
        [message](WebrtcbinDataChannel &self) { emit self.error(message); });
}

void WebrtcbinDataChannel::onMessageString(GstWebRTCDataChannel *, gchar *text, gpointer inbound)
{
    receive(inbound, {QByteArray(text ? text : ""), false});
}

void WebrtcbinDataChannel::onMessageData(GstWebRTCDataChannel *, GBytes *data, gpointer inbound)
{
    gsize size = 0;
    const auto *bytes = static_cast<const char *>(data ? g_bytes_get_data(data, &size) : nullptr);
    receive(inbound, {QByteArray(bytes, qsizetype(size)), true});
}

void WebrtcbinDataChannel::receive(gpointer inbound, DataChannelMessage message)
{
    Inbound &to = LoopRelay::sharedFrom<Inbound>(inbound);
    switch (to.backlog.add(std::move(message))) {
    case InboundBacklog::Added::First:
        to.relay->postTo<WebrtcbinDataChannel>([](WebrtcbinDataChannel &self) { self.takeInbound(); });
        break;
    case InboundBacklog::Added::Overflowed:
        to.relay->postTo<WebrtcbinDataChannel>([](WebrtcbinDataChannel &self) { self.refuseInbound(); });
        break;
    case InboundBacklog::Added::Queued:
    case InboundBacklog::Added::Dropped: break;
    }
}

void WebrtcbinDataChannel::takeInbound()
{
    // In batches: a long backlog must not hold up the rest of the loop.
    constexpr qsizetype kBatch = 100;
    InboundBacklog::Taken taken = m_inbound->backlog.take(kBatch);
    if (taken.more)
        m_relay->postTo<WebrtcbinDataChannel>([](WebrtcbinDataChannel &self) { self.takeInbound(); });
    for (const DataChannelMessage &received : taken.messages)
        emit message(received);
}

void WebrtcbinDataChannel::refuseInbound()
{
    // The peer sends faster than its messages are handled, and has for long: what it sent is dropped
    // and the channel's closing ends the session.
    const InboundBacklog::Size at = m_inbound->backlog.overflowedAt();
    zarvoPrint(QStringLiteral("dataChannel backlog over its bound, the channel closes"),
               QStringLiteral("%1 messages, %2 bytes waiting; at most %3 messages, %4 bytes")
                   .arg(at.messages)
                   .arg(at.bytes)
                   .arg(InboundBacklog::kBound.messages)
                   .arg(InboundBacklog::kBound.bytes));
    close();
}

}  // namespace zarvo::rtc
