#include "encoder_branch.h"

#include "frame_timing.h"

#include "core/log.h"
#include "gst_elements.h"
#include "picture_size.h"
#include "webrtc_types.h"

#include <gst/app/gstappsrc.h>
#include <gst/video/video-event.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <cmath>

namespace zarvo::rtc {

EncoderBranch::EncoderBranch(GstBin *pipeline, GstElement *webrtcbin, MediaStreamTrackPtr track, const QString &msid,
                             VideoCodec codec, std::function<void()> started)
    : m_kind(track->kind()), m_trackId(track->id()), m_codec(codec), m_capture(track->source())
{
    if (!m_capture || m_capture->stopped())
        throw MediaError("the track's capture has ended");
    m_appsrc = makeElement("appsrc");
    // Live, stamped on arrival, and never more than a frame behind: a slow encoder drops old frames
    // instead of adding delay.
    g_object_set(m_appsrc, "is-live", TRUE, "block", FALSE, "max-buffers", guint64(1), nullptr);
    gst_util_set_object_arg(G_OBJECT(m_appsrc), "format", "time");
    gst_util_set_object_arg(G_OBJECT(m_appsrc), "leaky-type", "downstream");
    std::vector<GstElement *> chain{m_appsrc};
    const EncoderChain encoder = m_kind == MediaKind::Video ? makeVideoEncoder(codec) : makeAudioEncoder();
    if (m_kind == MediaKind::Video) {
        m_sizeFilter = makeElement("capsfilter");
        chain.push_back(makeElement("videoscale"));
        chain.push_back(m_sizeFilter);
    }
    m_encoder = encoder.encoder;
    chain.insert(chain.end(), encoder.elements.begin(), encoder.elements.end());
    addAndLink(pipeline, chain);
    linkToWebrtcbin(webrtcbin, chain.back(), msid, [sending = m_sending, started = std::move(started)] {
        *sending = true;
        started();
    });

    if (m_kind == MediaKind::Video)
        forwardKeyFrameRequests();
    m_parameters.encodings = {RtpEncodingParameters{}};
    apply(m_parameters);
    for (GstElement *element : chain)
        gst_element_sync_state_with_parent(element);
    m_capture->attach(this);
}

EncoderBranch::~EncoderBranch()
{
    stop();
}

void EncoderBranch::linkToWebrtcbin(GstElement *webrtcbin, GstElement *last, const QString &msid,
                                    std::function<void()> started)
{
    PadRef sink = PadRef::adopt(gst_element_request_pad_simple(webrtcbin, "sink_%u"));
    if (!sink)
        throw MediaError("webrtcbin gave no sink pad");
    // The remote side sees the msid as the stream id, so each screen keeps its own stream.
    g_object_set(sink.get(), "msid", msid.toUtf8().constData(), nullptr);
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    g_object_get(sink.get(), "transceiver", &transceiver, nullptr);
    if (transceiver) {
        // NACK/RTX on video only: on audio it adds an ssrc-group that Chromium refuses.
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, "do-nack",
                     gboolean(m_kind == MediaKind::Video), nullptr);
        gst_object_unref(transceiver);
    }
    PadRef source = PadRef::adopt(gst_element_get_static_pad(last, "src"));
    if (gst_pad_link(source.get(), sink.get()) != GST_PAD_LINK_OK)
        throw MediaError("cannot link the encoder to webrtcbin");
    if (m_kind == MediaKind::Video && frameTimingLogged())
        watchEncoderStages(m_encoder, source.get(), m_trackId);
    // The first buffer, not the caps event: a probe sees the caps before webrtcbin has taken them,
    // and an offer made in that gap has no ssrc for the track, so the browser cannot route it. A
    // buffer is pushed only after its pad's caps have been delivered.
    gst_pad_add_probe(
        source.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        [](GstPad *, GstPadProbeInfo *, gpointer callback) {
            (*static_cast<std::function<void()> *>(callback))();
            return GST_PAD_PROBE_REMOVE;
        },
        new std::function<void()>(std::move(started)),
        [](gpointer callback) { delete static_cast<std::function<void()> *>(callback); });
}

void EncoderBranch::forwardKeyFrameRequests()
{
    // A receiver that lost a picture asks the encoder for a key frame, which comes with the next frame;
    // on a still screen that would be seconds away, so the capture sends its last frame again.
    m_keyFrames = std::make_shared<KeyFrameRelay>();
    m_keyFrames->capture = m_capture.get();
    PadRef source = PadRef::adopt(gst_element_get_static_pad(m_encoder, "src"));
    gst_pad_add_probe(
        source.get(), GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) {
            if (gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info))) {
                KeyFrameRelay &relay = **static_cast<std::shared_ptr<KeyFrameRelay> *>(data);
                std::lock_guard lock(relay.mutex);
                if (relay.capture)
                    relay.capture->requestKeyFrame();
            }
            return GST_PAD_PROBE_OK;
        },
        new std::shared_ptr<KeyFrameRelay>(m_keyFrames),
        [](gpointer data) { delete static_cast<std::shared_ptr<KeyFrameRelay> *>(data); });
}

RtpSendParameters EncoderBranch::getParameters()
{
    RtpSendParameters parameters = m_parameters;
    parameters.transactionId = QString::number(++m_transaction);
    return parameters;
}

QCoro::Task<bool> EncoderBranch::setParameters(RtpSendParameters parameters)
{
    if (m_stopped)
        co_return false;
    if (const auto refusal = refusalOf(m_parameters, parameters)) {
        zarvoPrint(QStringLiteral("setParameters refused"), *refusal);
        co_return false;
    }
    apply(parameters);
    parameters.transactionId.clear();
    m_parameters = std::move(parameters);
    co_return true;
}

void EncoderBranch::apply(const RtpSendParameters &parameters)
{
    const RtpEncodingParameters encoding = parameters.encodings.value(0);
    m_active = encoding.active;
    const qint64 maxBitrate = encoding.maxBitrate.value_or(0);
    const qint64 minBitrate = encoding.minBitrate.value_or(0);
    if (m_kind == MediaKind::Audio) {
        setAudioBitrate(m_encoder, maxBitrate > 0 ? std::min(kDefaultAudioBitrate, maxBitrate) : kDefaultAudioBitrate);
        return;
    }
    // Without a bandwidth estimate the encoder aims at the maximum; the minimum can only raise the
    // default aim (neither encoder has a floor of its own).
    setVideoBitrate(m_codec, m_encoder, maxBitrate > 0 ? maxBitrate : std::max(kDefaultVideoBitrate, minBitrate));

    const double wantedRate = encoding.maxFramerate.value_or(0);
    const int framerate = wantedRate > 0 ? std::clamp(int(std::lround(wantedRate)), 1, CaptureSource::kMaxFramerate)
                                         : CaptureSource::kDefaultFramerate;
    if (m_framerate.exchange(framerate) != framerate) {
        m_capsChanged = true;
        m_capture->updateFramerate();
    }
    const QSize size = scaledPictureSize(m_capture->pictureSize(), encoding.scaleResolutionDownBy.value_or(1.0));
    setCaps(
        m_sizeFilter,
        QStringLiteral("video/x-raw,width=%1,height=%2,pixel-aspect-ratio=1/1").arg(size.width()).arg(size.height()));
}

void EncoderBranch::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_keyFrames) {
        std::lock_guard lock(m_keyFrames->mutex);
        m_keyFrames->capture = nullptr;
    }
    if (m_capture)
        m_capture->detach(this);
    m_capture.reset();
    m_appsrc = m_sizeFilter = m_encoder = nullptr;
}

bool EncoderBranch::dueNow()
{
    const gint64 now = g_get_monotonic_time();
    const gint64 interval = 1'000'000 / std::max(1, m_framerate.load());
    // A quarter interval of slack keeps a 30 fps branch at 30 on a capture that runs at 30.
    if (now + interval / 4 < m_nextFrameDue)
        return false;
    m_nextFrameDue = std::max(m_nextFrameDue, now - interval) + interval;
    return true;
}

void EncoderBranch::pushFrame(GstBuffer *buffer, GstCaps *caps)
{
    if (!m_active || (m_kind == MediaKind::Video && !dueNow()) ||
        (m_kind == MediaKind::Audio && !m_silence.passes(buffer, *m_sending)))
        return;
    if (m_capsChanged.exchange(false) || !m_lastCaps ||
        (caps != m_lastCaps.get() && !gst_caps_is_equal(caps, m_lastCaps.get()))) {
        m_lastCaps.reset(gst_caps_ref(caps));
        CapsPtr branchCaps(gst_caps_copy(caps));
        // The encoder's rate control works from the frame rate this branch actually sends.
        if (m_kind == MediaKind::Video)
            gst_caps_set_simple(branchCaps.get(), "framerate", GST_TYPE_FRACTION, m_framerate.load(), 1, nullptr);
        gst_app_src_set_caps(GST_APP_SRC(m_appsrc), branchCaps.get());
    }
    // A new buffer over the same memory, stamped with this pipeline's running time: a live appsrc waits
    // for a stamp to come due on its own pipeline's clock.
    GstBuffer *frame = gst_buffer_copy(buffer);
    GST_BUFFER_DTS(frame) = GST_BUFFER_DURATION(frame) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_PTS(frame) = m_stamps.next(m_appsrc);
    gst_app_src_push_buffer(GST_APP_SRC(m_appsrc), frame);
}

}  // namespace zarvo::rtc
