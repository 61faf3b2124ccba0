#pragma once

#include "core/wake_signal.h"
#include "encoder_branch.h"
#include "loop_relay.h"
#include "peer_connection.h"
#include "peer_silence.h"
#include "webrtcbin_data_channel.h"

#include <atomic>

#include <vector>

namespace zarvo::rtc {

class RelayRelease;

// A peer connection on a webrtcbin in its own pipeline, with an encoder branch per added track.
// Every webrtcbin signal reaches the loop through a LoopRelay; nothing here blocks webrtcbin's
// threads. Created in READY so that data channels exist before the first offer; PLAYING from the
// first offer on. Once ICE connects, a remote peer that goes silent is reported as ICE "disconnected".
// Closing stops the senders at once, closes the data channels and retires the pipeline off the loop.
class WebrtcbinPeerConnection final : public PeerConnection {
    Q_OBJECT
public:
    struct Options {
        // Local addresses ICE may use; empty: every interface (libnice skips loopback then).
        QStringList localAddresses;
        VideoCodec videoCodec = VideoCodec::H264;
    };
    // Options from the environment: ZARVODESK_ICE_ADDRESSES (comma-separated) and the deployment's codec.
    static Options defaultOptions();

    WebrtcbinPeerConnection(const RtcConfiguration &configuration, Options options);
    ~WebrtcbinPeerConnection() override;

    DataChannelPtr createDataChannel(const QString &label, const DataChannelInit &init) override;
    RtpSenderPtr addTrack(MediaStreamTrackPtr track, const MediaStream &stream) override;
    QList<RtpSenderPtr> getSenders() const override;

    QCoro::Task<SessionDescription> createOffer() override;
    QCoro::Task<> setLocalDescription(SessionDescription description) override;
    QCoro::Task<> setRemoteDescription(SessionDescription description) override;
    QCoro::Task<> addIceCandidate(IceCandidate candidate) override;

    IceConnectionState iceConnectionState() const override { return m_iceState; }
    void close() override;

private:
    void applyIceServers(const QList<IceServer> &servers);
    void restrictLocalAddresses(const QStringList &addresses);
    void ensurePlaying();
    void requireOpen(const char *operation) const;
    QCoro::Task<> setDescription(const char *signal, SessionDescription description);
    int mlineOfMid(const QString &mid) const;
    void keepChannel(const std::shared_ptr<WebrtcbinDataChannel> &channel);
    void setIceState(IceConnectionState state);
    void watchForSilence();
    void onPeerSilent();

    static void onIceCandidate(GstElement *webrtcbin, guint mline, gchar *candidate, gpointer relay);
    static void onIceConnectionState(GstElement *webrtcbin, GParamSpec *, gpointer relay);
    static void onDataChannel(GstElement *webrtcbin, GstWebRTCDataChannel *channel, gpointer relay);
    static gboolean onBusMessage(GstBus *bus, GstMessage *message, gpointer self);

    // Tracks whose RTP caps have not reached webrtcbin yet; shared with the streaming threads.
    struct StartingSenders {
        std::atomic<int> waiting{0};
        WakeSignal started;
    };
    static QCoro::Task<> untilStarted(std::shared_ptr<StartingSenders> senders);

    Options m_options;
    ElementRef m_pipeline;
    GstElement *m_webrtcbin = nullptr;  // owned by the pipeline
    std::shared_ptr<LoopRelay> m_relay;
    std::shared_ptr<RelayRelease> m_relays;  // with a TURN server
    std::vector<gulong> m_handlers;
    guint m_busWatch = 0;
    QList<std::shared_ptr<EncoderBranch>> m_senders;
    std::shared_ptr<StartingSenders> m_startingSenders = std::make_shared<StartingSenders>();
    std::vector<std::weak_ptr<WebrtcbinDataChannel>> m_channels;
    std::unique_ptr<SilenceWatch> m_silenceWatch;
    QString m_localSdp;
    IceConnectionState m_iceState = IceConnectionState::New;
    bool m_playing = false;
    bool m_closed = false;
};

}  // namespace zarvo::rtc
