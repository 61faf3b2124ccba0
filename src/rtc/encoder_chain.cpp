#include "encoder_chain.h"

#include "gst_elements.h"
#include "hardware_encoder.h"
#include "playout_delay_extension.h"

#include <QThread>

#include <algorithm>

namespace zarvo::rtc {

namespace {

// The RTP header extension id of the playout delay; webrtcbin numbers none of its own this high.
constexpr guint kPlayoutDelayExtensionId = 12;

GstElement *makeX264Encoder()
{
    // Measured here: zerolatency + ultrafast keeps 1080p30 near a third of a core.
    GstElement *encoder = makeElement("x264enc");
    gst_util_set_object_arg(G_OBJECT(encoder), "tune", "zerolatency");
    gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "ultrafast");
    // One slice per core (zerolatency encodes a frame's slices in parallel), and a rate buffer of a
    // quarter second of the bitrate: big changes still look right, and no burst outlasts it by much.
    g_object_set(encoder, "key-int-max", 600u, "threads", guint(std::clamp(QThread::idealThreadCount(), 1, 4)),
                 "vbv-buf-capacity", 250u, nullptr);
    return encoder;
}

// The deployment's H.264 encoder, after what it needs before it; returns the encoder.
GstElement *addH264Encoder(std::vector<GstElement *> &elements)
{
    const VideoEncoder chosen = configuredVideoEncoder().encoder;
    const bool hardware = chosen == VideoEncoder::VaH264 || chosen == VideoEncoder::VaapiH264;
    // The capture's I420 goes to the hardware as NV12 (vah264enc takes nothing else); an encoder that
    // takes I420 gets it untouched.
    if (hardware)
        elements.push_back(makeElement("videoconvert"));
    GstElement *encoder = hardware ? makeHardwareEncoder(chosen) : makeX264Encoder();
    elements.push_back(encoder);
    return encoder;
}

}  // namespace

VideoCodec configuredVideoCodec()
{
    return configuredVideoEncoder().encoder == VideoEncoder::Vp8 ? VideoCodec::VP8 : VideoCodec::H264;
}

EncoderChain makeVideoEncoder(VideoCodec codec)
{
    EncoderChain chain;
    GstElement *payloader = nullptr;
    if (codec == VideoCodec::H264) {
        chain.encoder = addH264Encoder(chain.elements);
        GstElement *profile = makeElement("capsfilter");
        setCaps(profile, QString::fromLatin1(kConstrainedBaselineCaps));
        chain.elements.push_back(profile);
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
        chain.elements.push_back(chain.encoder);
    }
    GstRTPHeaderExtension *playoutDelay = makePlayoutDelayExtension(kPlayoutDelayExtensionId);
    g_signal_emit_by_name(payloader, "add-extension", playoutDelay);
    gst_object_unref(playoutDelay);
    setVideoBitrate(codec, chain.encoder, kDefaultVideoBitrate);
    GstElement *rtpFilter = makeElement("capsfilter");
    setCaps(rtpFilter, chain.rtpCaps);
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
        const guint kilobits = guint(std::clamp<qint64>(bitsPerSecond / 1000, 1, 2'048'000));
        if (isHardwareEncoder(encoder))
            setHardwareBitrate(encoder, kilobits);
        else
            g_object_set(encoder, "bitrate", kilobits, nullptr);
    } else {
        g_object_set(encoder, "target-bitrate", gint(std::clamp<qint64>(bitsPerSecond, 1000, 1'000'000'000)), nullptr);
    }
}

void setAudioBitrate(GstElement *encoder, qint64 bitsPerSecond)
{
    g_object_set(encoder, "bitrate", gint(std::clamp<qint64>(bitsPerSecond, 6000, 510'000)), nullptr);
}

}  // namespace zarvo::rtc
