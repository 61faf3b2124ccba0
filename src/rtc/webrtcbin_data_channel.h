#pragma once

#include "data_channel.h"
#include "gst_ref.h"
#include "inbound_backlog.h"
#include "loop_relay.h"

#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <vector>

namespace zarvo::rtc {

// A webrtcbin data channel. May be created on webrtcbin's thread (a channel the remote peer opened):
// it moves itself to the event loop's thread at once and its handlers are connected before any of
// its events can be missed; its events reach the loop through a LoopRelay, its messages through a
// bounded backlog. Create it with create() so that the last owner deletes it on the loop's thread.
class WebrtcbinDataChannel final : public DataChannel {
    Q_OBJECT
public:
    static std::shared_ptr<WebrtcbinDataChannel> create(GObjectRef<GstWebRTCDataChannel> channel);
    ~WebrtcbinDataChannel() override;

    QString label() const override { return m_label; }
    DataChannelState readyState() const override { return m_state; }
    bool send(const QString &text) override;
    bool send(const QByteArray &data) override;
    void close() override;

    // The peer connection is going: the channel closes (its stream reset still goes out) and reports
    // itself closed; no event of webrtcbin's reaches it after.
    void closeWithTransport();

private:
    explicit WebrtcbinDataChannel(GObjectRef<GstWebRTCDataChannel> channel);
    void setState(DataChannelState state);
    void disconnectHandlers();

    static void onOpen(GstWebRTCDataChannel *channel, gpointer relay);
    static void onClose(GstWebRTCDataChannel *channel, gpointer relay);
    static void onError(GstWebRTCDataChannel *channel, GError *error, gpointer relay);
    static void onMessageString(GstWebRTCDataChannel *channel, gchar *text, gpointer inbound);
    static void onMessageData(GstWebRTCDataChannel *channel, GBytes *data, gpointer inbound);
    static void receive(gpointer inbound, DataChannelMessage message);
    void takeInbound();
    void refuseInbound();

    // What the message handlers share with the channel: the way to the loop and what waits for it.
    struct Inbound {
        std::shared_ptr<LoopRelay> relay;
        InboundBacklog backlog;
    };

    GObjectRef<GstWebRTCDataChannel> m_channel;
    QString m_label;
    DataChannelState m_state = DataChannelState::Connecting;
    std::shared_ptr<LoopRelay> m_relay;
    std::shared_ptr<Inbound> m_inbound;
    std::vector<gulong> m_handlers;
};

}  // namespace zarvo::rtc
