#include "capture_source.h"

#include "core/log.h"
#include "gst_elements.h"
#include "pipewire_screen.h"
#include "webrtc_types.h"

#include <gst/app/gstappsink.h>

#include <algorithm>

namespace zarvo::rtc {

CaptureSource::CaptureSource(MediaKind kind, QString description, QSize pictureSize)
    : m_kind(kind), m_description(std::move(description)), m_pictureSize(pictureSize)
{
}

std::shared_ptr<CaptureSource> CaptureSource::openScreen(const ScreenRegion &region)
{
    const QRect rect(region.x, region.y, region.width, region.height);
    if (region.width < 1 || region.height < 1 || region.x < 0 || region.y < 0)
        throw MediaError(QStringLiteral("bad screen region %1x%2 at %3,%4")
                             .arg(region.width)
                             .arg(region.height)
                             .arg(region.x)
                             .arg(region.y)
                             .toStdString());
    std::shared_ptr<CaptureSource> capture(new CaptureSource(
        MediaKind::Video,
        QStringLiteral("screen %1x%2+%3+%4").arg(region.width).arg(region.height).arg(region.x).arg(region.y),
        rect.size()));
    std::unique_ptr<ScreenFeed> feed;
    try {
        feed = std::make_unique<ScreenFeed>(region.displayName.toLocal8Bit(), rect, region.showPointer);
    } catch (const ScreenFeedError &error) {
        throw MediaError(QStringLiteral("cannot capture %1: %2")
                             .arg(capture->m_description, QString::fromUtf8(error.what()))
                             .toStdString());
    }
    CaptureSource *self = capture.get();
    capture->m_screen = std::make_unique<ScreenCapture>(
        std::move(feed), [self](GstBuffer *frame, GstCaps *caps) { self->deliver(frame, caps); },
        [self](const QString &reason) {
            QMetaObject::invokeMethod(
                self, [self, reason] { self->fail(reason); }, Qt::QueuedConnection);
        });
    return capture;
}

std::shared_ptr<CaptureSource> CaptureSource::openPipeWire(UniqueFd pipewire, quint32 node, QSize size,
                                                           std::shared_ptr<void> session)
{
    std::shared_ptr<CaptureSource> capture(new CaptureSource(
        MediaKind::Video, QStringLiteral("PipeWire stream %1 %2x%3").arg(node).arg(size.width()).arg(size.height()),
        size));
    CaptureSource *self = capture.get();
    capture->m_repeater =
        std::make_unique<FrameRepeater>([self](GstBuffer *frame, GstCaps *caps) { self->deliver(frame, caps); });
    capture->m_compositorSession = std::move(session);
    capture->build(pipewireScreenElements(std::move(pipewire), node));
    capture->open();
    // Playing from now on, sinks or not: the compositor sends a frame when the stream starts and then only
    // on change, so a paused stream would leave the next receiver of a still screen without a picture.
    if (gst_element_set_state(capture->m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const QString reason = takeBusError(capture->m_pipeline.get());
        capture->stop();
        throw MediaError(QStringLiteral("cannot capture %1: %2").arg(capture->m_description, reason).toStdString());
    }
    return capture;
}

std::shared_ptr<CaptureSource> CaptureSource::openAudio(const QString &device)
{
    std::shared_ptr<CaptureSource> capture(new CaptureSource(
        MediaKind::Audio, device.isEmpty() ? QStringLiteral("default audio input") : QStringLiteral("audio ") + device,
        {}));
    GstElement *source = makeElement("pulsesrc");
    if (!device.isEmpty())
        g_object_set(source, "device", device.toUtf8().constData(), nullptr);
    // 10 ms packets, 40 ms of buffering: low delay without underruns on a busy machine.
    g_object_set(source, "client-name", "ZarvoDesk", "buffer-time", gint64(40000), "latency-time", gint64(10000),
                 "provide-clock", FALSE, nullptr);
    GstElement *format = makeElement("capsfilter");
    setCaps(format, QStringLiteral("audio/x-raw,format=S16LE,rate=48000,channels=2,layout=interleaved"));
    capture->build({source, makeElement("audioconvert"), makeElement("audioresample"), format});
    capture->open();
    CaptureSource *self = capture.get();
    capture->m_demand = std::make_unique<RecordingDemand>([self](bool record) { self->setRunning(record); });
    // What the computer plays is silence while nothing plays; another input (a microphone) always records.
    if (device == QLatin1String(kOutputMonitor))
        capture->m_playback =
            std::make_unique<PlaybackWatch>([self](bool playing) { self->m_demand->setPlaying(playing); });
    return capture;
}

void CaptureSource::build(std::vector<GstElement *> chain)
{
    m_pipeline = ElementRef::adopt(makeElement("pipeline"));
    GstElement *sink = makeElement("appsink");
    g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, "emit-signals", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink *appsink, gpointer self) { return onNewSample(GST_ELEMENT(appsink), self); };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    chain.push_back(sink);
    addAndLink(GST_BIN(m_pipeline.get()), chain);
    GObjectRef<GstBus> bus = GObjectRef<GstBus>::adopt(gst_pipeline_get_bus(GST_PIPELINE(m_pipeline.get())));
    m_busWatch = gst_bus_add_watch(bus.get(), &CaptureSource::onBusMessage, this);
}

void CaptureSource::open()
{
    try {
        // Opening the device happens on the way to PAUSED; a live source produces nothing there yet.
        changeState(m_pipeline.get(), GST_STATE_PAUSED, QStringLiteral("cannot capture ") + m_description);
    } catch (...) {
        stop();
        throw;
    }
}

CaptureSource::~CaptureSource()
{
    stop();
}

void CaptureSource::attach(FrameSink *sink)
{
    if (stopped())
        return;
    bool first = false;
    {
        std::lock_guard lock(m_sinksMutex);
        first = m_sinks.empty();
        m_sinks.push_back(sink);
    }
    if (m_demand) {
        m_awaitingFirstFrames = true;
        m_demand->receiverAttached();
        return;
    }
    updateFramerate();
    if (first)
        setRunning(true);
    else
        requestKeyFrame();  // the new receiver's first frame, also on a still screen
}

void CaptureSource::detach(FrameSink *sink)
{
    bool last = false;
    {
        std::lock_guard lock(m_sinksMutex);
        const auto found = std::find(m_sinks.begin(), m_sinks.end(), sink);
        if (found == m_sinks.end())
            return;
        m_sinks.erase(found);
        last = m_sinks.empty();
    }
    if (stopped())
        return;
    if (last && m_demand)
        m_demand->receiversGone();
    else if (last)
        setRunning(false);
    else
        updateFramerate();
}

void CaptureSource::setRunning(bool running)
{
    if (m_screen) {
        m_screen->setRunning(running);
        return;
    }
    if (m_repeater) {
        m_repeater->setRunning(running);
        return;
    }
    if (!running) {
        gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED);
        return;
    }
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        zarvoPrint(QStringLiteral("capture cannot start"),
                   m_description + QStringLiteral(": ") + takeBusError(m_pipeline.get()));
}

void CaptureSource::updateFramerate()
{
    if (!m_screen)
        return;
    int highest = 0;
    int lowest = kMaxFramerate;
    {
        std::lock_guard lock(m_sinksMutex);
        for (const FrameSink *sink : m_sinks) {
            const int wanted =
                std::clamp(sink->wantedFramerate() > 0 ? sink->wantedFramerate() : kDefaultFramerate, 1, kMaxFramerate);
            highest = std::max(highest, wanted);
            lowest = std::min(lowest, wanted);
        }
    }
    if (highest == 0)
        highest = lowest = kDefaultFramerate;
    m_screen->setFramerates(highest, lowest);
}

void CaptureSource::requestKeyFrame()
{
    std::lock_guard lock(m_screenMutex);
    if (m_screen)
        m_screen->repeatLastFrame();
    if (m_repeater)
        m_repeater->repeatLastFrame();
}

void CaptureSource::stop()
{
    if (m_busWatch)
        g_source_remove(m_busWatch);
    m_busWatch = 0;
    // Nothing may start the pipeline again.
    m_playback.reset();
    m_demand.reset();
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    std::unique_ptr<ScreenCapture> screen;
    std::unique_ptr<FrameRepeater> repeater;
    {
        std::lock_guard lock(m_screenMutex);
        screen = std::move(m_screen);
        repeater = std::move(m_repeater);
    }
    // These join their threads: outside the lock, which those threads' frames may reach.
    screen.reset();
    repeater.reset();
    {
        std::lock_guard lock(m_sinksMutex);
        m_sinks.clear();
    }
    m_pipeline.reset();
    m_compositorSession.reset();
}

void CaptureSource::deliver(GstBuffer *buffer, GstCaps *caps)
{
    std::lock_guard lock(m_sinksMutex);
    for (FrameSink *sink : m_sinks)
        sink->pushFrame(buffer, caps);
    if (m_awaitingFirstFrames &&
        std::none_of(m_sinks.begin(), m_sinks.end(), [](const FrameSink *sink) { return sink->awaitsFirstFrame(); }) &&
        m_awaitingFirstFrames.exchange(false))
        QMetaObject::invokeMethod(
            this, [this] { checkFirstFrames(); }, Qt::QueuedConnection);
}

void CaptureSource::checkFirstFrames()
{
    // A sink that attached meanwhile set the flag again: this is told again when that one had its frame too.
    bool awaiting = false;
    {
        std::lock_guard lock(m_sinksMutex);
        awaiting =
            std::any_of(m_sinks.begin(), m_sinks.end(), [](const FrameSink *sink) { return sink->awaitsFirstFrame(); });
    }
    if (m_demand && !awaiting)
        m_demand->firstFramesSent();
}

void CaptureSource::fail(const QString &reason)
{
    zarvoPrint(QStringLiteral("capture error"), m_description + QStringLiteral(": ") + reason);
    stop();
}

GstFlowReturn CaptureSource::onNewSample(GstElement *appsink, gpointer self)
{
    GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(appsink));
    if (!sample)
        return GST_FLOW_EOS;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstCaps *caps = gst_sample_get_caps(sample);
    auto *capture = static_cast<CaptureSource *>(self);
    if (buffer && caps && capture->m_repeater)
        capture->m_repeater->offer(gst_buffer_ref(buffer), gst_caps_ref(caps));
    else if (buffer && caps)
        capture->deliver(buffer, caps);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

gboolean CaptureSource::onBusMessage(GstBus *, GstMessage *message, gpointer self)
{
    // The bus watch runs on the event loop (Qt's dispatcher is GLib's main context).
    auto *capture = static_cast<CaptureSource *>(self);
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR)
        return TRUE;
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString reason = QString::fromUtf8(error ? error->message : "?");
    if (error)
        g_error_free(error);
    capture->m_busWatch = 0;
    // Stopping from inside the watch: leave the pipeline on the next turn, the watch ends here.
    QMetaObject::invokeMethod(
        capture, [capture, reason] { capture->fail(reason); }, Qt::QueuedConnection);
    return FALSE;
}

}  // namespace zarvo::rtc
