#include "encoder_chain.h"

#include "core/deployment_settings.h"
#include "gst_elements.h"
#include "playout_delay_extension.h"

#include <QThread>

#include <algorithm>

namespace zarvo::rtc {

namespace {

// The RTP header extension id of the playout delay; webrtcbin numbers none of its own this high.
constexpr guint kPlayoutDelayExtensionId = 12;

}  // namespace

VideoCodec configuredVideoCodec()
{
    if (DeploymentSettings::instance().videoEncoder().compare(QStringLiteral("vp8"), Qt::CaseInsensitive) == 0)
        return VideoCodec::VP8;
    ensureGstInitialized();
    GObjectRef<GstElementFactory> x264 = GObjectRef<GstElementFactory>::adopt(gst_element_factory_find("x264enc"));
    return x264 ? VideoCodec::H264 : VideoCodec::VP8;
}

EncoderChain makeVideoEncoder(VideoCodec codec)
{
    EncoderChain chain;
    GstElement *profile = nullptr;
    GstElement *payloader = nullptr;
    if (codec == VideoCodec::H264) {
        // Measured here: zerolatency + ultrafast keeps 1080p30 near a third of a core.
        chain.encoder = makeElement("x264enc");
        gst_util_set_object_arg(G_OBJECT(chain.encoder), "tune", "zerolatency");
        gst_util_set_object_arg(G_OBJECT(chain.encoder), "speed-preset", "ultrafast");
        // One slice per core (zerolatency encodes a frame's slices in parallel), and a rate buffer of a
        // quarter second of the bitrate: big changes still look right, and no burst outlasts it by much.
        g_object_set(chain.encoder, "key-int-max", 600u, "threads",
                     guint(std::clamp(QThread::idealThreadCount(), 1, 4)), "vbv-buf-capacity", 250u, nullptr);
        profile = makeElement("capsfilter");
        setCaps(profile, QStringLiteral("video/x-h264,profile=constrained-baseline"));
        payloader = makeElement("rtph264pay");
        g_object_set(payloader, "config-interval", -1, "mtu", 1200u, nullptr);
        gst_util_set_object_arg(G_OBJECT(payloader), "aggregate-mode", "zero-latency");
        // Without packetization-mode 1 in the offer Chromium may settle on mode 0.
        chain.rtpCaps = QStringLiteral("application/x-rtp,media=video,encoding-name=H264,payload=102,clock-rate=90000,"
                                       "packetization-mode=(string)1");
    } else {
        chain.encoder = makeElement("vp8enc");
        g_object_set(chain.encoder, "deadline", gint64(1), "cpu-used", 8, "lag-in-frames", 0, "threads", 2,
                     "keyframe-max-dist", 600, "buffer-initial-size", 100, "buffer-optimal-size", 120, "buffer-size",
                     150, "max-quantizer", 56, nullptr);
        gst_util_set_object_arg(G_OBJECT(chain.encoder), "end-usage", "cbr");
        gst_util_set_object_arg(G_OBJECT(chain.encoder), "error-resilient", "default");
        payloader = makeElement("rtpvp8pay");
        g_object_set(payloader, "mtu", 1200u, nullptr);
        gst_util_set_object_arg(G_OBJECT(payloader), "picture-id-mode", "15-bit");
        chain.rtpCaps = QStringLiteral("application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000");
    }
    GstRTPHeaderExtension *playoutDelay = makePlayoutDelayExtension(kPlayoutDelayExtensionId);
    g_signal_emit_by_name(payloader, "add-extension", playoutDelay);
    gst_object_unref(playoutDelay);
    setVideoBitrate(codec, chain.encoder, kDefaultVideoBitrate);
    GstElement *rtpFilter = makeElement("capsfilter");
    setCaps(rtpFilter, chain.rtpCaps);
    chain.elements = {chain.encoder};
    if (profile)
        chain.elements.push_back(profile);
    chain.elements.push_back(payloader);
    chain.elements.push_back(rtpFilter);
    return chain;
}

EncoderChain makeAudioEncoder()
{
    EncoderChain chain;
    chain.encoder = makeElement("opusenc");
    g_object_set(chain.encoder, "frame-size", 20, nullptr);
    setAudioBitrate(chain.encoder, kDefaultAudioBitrate);
    GstElement *payloader = makeElement("rtpopuspay");
    g_object_set(payloader, "pt", 111u, nullptr);
    chain.rtpCaps = QStringLiteral("application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000");
    GstElement *rtpFilter = makeElement("capsfilter");
    setCaps(rtpFilter, chain.rtpCaps);
    chain.elements = {chain.encoder, payloader, rtpFilter};
    return chain;
}

void setVideoBitrate(VideoCodec codec, GstElement *encoder, qint64 bitsPerSecond)
{
    if (codec == VideoCodec::H264) {
        const qint64 kilobits = std::clamp<qint64>(bitsPerSecond / 1000, 1, 2'048'000);
        g_object_set(encoder, "bitrate", guint(kilobits), nullptr);
    } else {
        g_object_set(encoder, "target-bitrate", gint(std::clamp<qint64>(bitsPerSecond, 1000, 1'000'000'000)), nullptr);
    }
}

void setAudioBitrate(GstElement *encoder, qint64 bitsPerSecond)
{
    g_object_set(encoder, "bitrate", gint(std::clamp<qint64>(bitsPerSecond, 6000, 510'000)), nullptr);
}

}  // namespace zarvo::rtc
