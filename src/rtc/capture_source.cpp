#include "capture_source.h"

#include "core/log.h"
#include "gst_elements.h"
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
        QSize(region.width, region.height)));
    GstElement *source = makeElement("ximagesrc");
    if (!region.displayName.isEmpty())
        g_object_set(source, "display-name", region.displayName.toUtf8().constData(), nullptr);
    g_object_set(source, "startx", guint(region.x), "starty", guint(region.y), "endx",
                 guint(region.x + region.width - 1), "endy", guint(region.y + region.height - 1), "show-pointer",
                 gboolean(region.showPointer), "use-damage", FALSE, nullptr);
    capture->m_rateFilter = makeElement("capsfilter");
    setCaps(capture->m_rateFilter, QStringLiteral("video/x-raw,framerate=%1/1").arg(kDefaultFramerate));
    GstElement *format = makeElement("capsfilter");
    setCaps(format, QStringLiteral("video/x-raw,format=I420"));
    capture->build({source, capture->m_rateFilter, makeElement("videoconvert"), format});
    capture->open();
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
    updateFramerate();
    if (first && gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        zarvoPrint(QStringLiteral("capture cannot start"),
                   m_description + QStringLiteral(": ") + takeBusError(m_pipeline.get()));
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
    if (last)
        gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED);
    else
        updateFramerate();
}

void CaptureSource::updateFramerate()
{
    if (!m_rateFilter || stopped())
        return;
    int wanted = 0;
    {
        std::lock_guard lock(m_sinksMutex);
        for (const FrameSink *sink : m_sinks)
            wanted = std::max(wanted, sink->wantedFramerate());
    }
    wanted = std::clamp(wanted > 0 ? wanted : kDefaultFramerate, 1, kMaxFramerate);
    if (wanted == m_framerate)
        return;
    m_framerate = wanted;
    setCaps(m_rateFilter, QStringLiteral("video/x-raw,framerate=%1/1").arg(wanted));
}

void CaptureSource::stop()
{
    if (!m_pipeline)
        return;
    if (m_busWatch)
        g_source_remove(m_busWatch);
    m_busWatch = 0;
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    {
        std::lock_guard lock(m_sinksMutex);
        m_sinks.clear();
    }
    m_rateFilter = nullptr;
    m_pipeline.reset();
}

GstFlowReturn CaptureSource::onNewSample(GstElement *appsink, gpointer self)
{
    auto *capture = static_cast<CaptureSource *>(self);
    GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(appsink));
    if (!sample)
        return GST_FLOW_EOS;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstCaps *caps = gst_sample_get_caps(sample);
    if (buffer && caps) {
        std::lock_guard lock(capture->m_sinksMutex);
        for (FrameSink *sink : capture->m_sinks)
            sink->pushFrame(buffer, caps);
    }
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
    zarvoPrint(QStringLiteral("capture error"),
               capture->m_description + QStringLiteral(": ") + QString::fromUtf8(error ? error->message : "?"));
    if (error)
        g_error_free(error);
    capture->m_busWatch = 0;
    // Stopping from inside the watch: leave the pipeline on the next turn, the watch ends here.
    QMetaObject::invokeMethod(
        capture, [capture] { capture->stop(); }, Qt::QueuedConnection);
    return FALSE;
}

}  // namespace zarvo::rtc
