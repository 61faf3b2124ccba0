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
    gpointer instance = m_channel.get();
    m_handlers = {
        LoopRelay::connect(instance, "on-open", G_CALLBACK(onOpen), m_relay),
        LoopRelay::connect(instance, "on-close", G_CALLBACK(onClose), m_relay),
        LoopRelay::connect(instance, "on-error", G_CALLBACK(onError), m_relay),
        LoopRelay::connect(instance, "on-message-string", G_CALLBACK(onMessageString), m_relay),
        LoopRelay::connect(instance, "on-message-data", G_CALLBACK(onMessageData), m_relay),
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

void WebrtcbinDataChannel::onMessageString(GstWebRTCDataChannel *, gchar *text, gpointer relay)
{
    DataChannelMessage message{QByteArray(text ? text : ""), false};
    LoopRelay::from(relay).postTo<WebrtcbinDataChannel>(
        [message](WebrtcbinDataChannel &self) { emit self.message(message); });
}

void WebrtcbinDataChannel::onMessageData(GstWebRTCDataChannel *, GBytes *data, gpointer relay)
{
    gsize size = 0;
    const auto *bytes = static_cast<const char *>(data ? g_bytes_get_data(data, &size) : nullptr);
    DataChannelMessage message{QByteArray(bytes, qsizetype(size)), true};
    LoopRelay::from(relay).postTo<WebrtcbinDataChannel>(
        [message](WebrtcbinDataChannel &self) { emit self.message(message); });
}

}  // namespace zarvo::rtc
