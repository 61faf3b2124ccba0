#pragma once

#include "capture_source.h"
#include "encoder_chain.h"
#include "frame_stamps.h"
#include "media_stream.h"
#include "rtp_sender.h"
#include "silence_gate.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace zarvo::rtc {

// One track sent by one peer connection: appsrc fed by the shared capture, then (video) a scaler
// with its size caps, the encoder and the payloader, linked into a webrtcbin sink pad whose
// transceiver sends only (video with NACK/RTX) and whose msid is the stream's id. Sender parameters
// apply live: bitrate to the encoder, scale to the size caps, frame rate to the capture and to this
// branch's frame pacing, `active` to the feed.
class EncoderBranch final : public RtpSender, private FrameSink {
public:
    // Builds the branch inside `pipeline` and links it to a new pad of `webrtcbin`; MediaError on
    // failure. `started` runs once, on a streaming thread, when the first RTP buffer goes to webrtcbin,
    // which by then holds the track's caps: only then can an offer name the track's ssrc and msid.
    EncoderBranch(GstBin *pipeline, GstElement *webrtcbin, MediaStreamTrackPtr track, const QString &msid,
                  VideoCodec codec, std::function<void()> started);
    ~EncoderBranch() override;

    MediaKind kind() const override { return m_kind; }
    QString trackId() const override { return m_trackId; }
    RtpSendParameters getParameters() override;
    QCoro::Task<bool> setParameters(RtpSendParameters parameters) override;

    // Stops feeding the branch; the owner then takes the pipeline down. Parameters are refused after.
    void stop();

private:
    void pushFrame(GstBuffer *buffer, GstCaps *caps) override;
    int wantedFramerate() const override { return m_framerate.load(); }
    bool awaitsFirstFrame() const override { return !*m_sending; }
    bool dueNow();
    void apply(const RtpSendParameters &parameters);
    void forwardKeyFrameRequests();
    void linkToWebrtcbin(GstElement *webrtcbin, GstElement *last, const QString &msid, std::function<void()> started);

    // The capture that key-frame requests reach, from a streaming thread, until the branch stops.
    struct KeyFrameRelay {
        std::mutex mutex;
        CaptureSource *capture = nullptr;
    };

    MediaKind m_kind;
    QString m_trackId;
    VideoCodec m_codec;
    std::shared_ptr<CaptureSource> m_capture;
    std::shared_ptr<KeyFrameRelay> m_keyFrames;
    GstElement *m_appsrc = nullptr;
    GstElement *m_sizeFilter = nullptr;
    GstElement *m_encoder = nullptr;
    RtpSendParameters m_parameters;
    int m_transaction = 0;
    bool m_stopped = false;

    // Read on the capture's streaming thread.
    std::atomic<bool> m_active{true};
    std::atomic<int> m_framerate{CaptureSource::kDefaultFramerate};
    std::atomic<bool> m_capsChanged{true};
    // Set on a streaming thread when the first packet has gone to webrtcbin.
    std::shared_ptr<std::atomic<bool>> m_sending = std::make_shared<std::atomic<bool>>(false);
    gint64 m_nextFrameDue = 0;  // streaming thread only
    SilenceGate m_silence;      // streaming thread only
    FrameStamps m_stamps;       // streaming thread only
    CapsPtr m_lastCaps;         // streaming thread only
};

}  // namespace zarvo::rtc
