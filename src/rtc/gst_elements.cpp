#include "gst_elements.h"

#include "media_memory.h"
#include "webrtc_types.h"

#include <mutex>

namespace zarvo::rtc {

void ensureGstInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] {
        keepLargeBlocksMapped();
        gst_init(nullptr, nullptr);
    });
}

namespace {

struct LiveElements {
    std::mutex mutex;
    QMap<QString, int> counts;
};

LiveElements &liveElementCounts()
{
    static LiveElements live;
    return live;
}

void countLive(const char *name, int change)
{
    std::lock_guard lock(liveElementCounts().mutex);
    liveElementCounts().counts[QString::fromLatin1(name)] += change;
}

}  // namespace

LiveCount::LiveCount(const char *name) : m_name(name)
{
    countLive(m_name, 1);
}

LiveCount::~LiveCount()
{
    countLive(m_name, -1);
}

GstElement *makeElement(const char *factory, const char *name)
{
    ensureGstInitialized();
    GstElement *element = gst_element_factory_make(factory, name);
    if (!element)
        throw MediaError(std::string("GStreamer element missing: ") + factory);
    countLive(factory, 1);
    // The factory name lives as long as the registry, that is, the process.
    g_object_weak_ref(
        G_OBJECT(element),
        [](gpointer factoryName, GObject *) { countLive(static_cast<const char *>(factoryName), -1); },
        const_cast<gchar *>(g_intern_string(factory)));
    return element;
}

QMap<QString, int> liveElements()
{
    std::lock_guard lock(liveElementCounts().mutex);
    QMap<QString, int> live;
    for (auto [factory, count] : liveElementCounts().counts.asKeyValueRange()) {
        if (count != 0)
            live.insert(factory, count);
    }
    return live;
}

void addAndLink(GstBin *bin, const std::vector<GstElement *> &chain)
{
    GstElement *previous = nullptr;
    for (GstElement *element : chain) {
        gst_bin_add(bin, element);
        if (previous && !gst_element_link(previous, element))
            throw MediaError(std::string("cannot link ") + GST_ELEMENT_NAME(previous) + " to " +
                             GST_ELEMENT_NAME(element));
        previous = element;
    }
}

CapsPtr capsFromString(const QString &text)
{
    CapsPtr caps(gst_caps_from_string(text.toUtf8().constData()));
    if (!caps)
        throw MediaError("bad caps: " + text.toStdString());
    return caps;
}

void setCaps(GstElement *capsfilter, const QString &caps)
{
    g_object_set(capsfilter, "caps", capsFromString(caps).get(), nullptr);
}

QString takeBusError(GstElement *pipeline)
{
    GObjectRef<GstBus> bus = GObjectRef<GstBus>::adopt(gst_element_get_bus(pipeline));
    if (!bus)
        return {};
    if (GstMessage *message = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)) {
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        QString text = QString::fromUtf8(error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        g_free(debug);
        gst_message_unref(message);
        return text;
    }
    return {};
}

void changeState(GstElement *element, GstState state, const QString &what)
{
    if (gst_element_set_state(element, state) != GST_STATE_CHANGE_FAILURE)
        return;
    const QString reason = takeBusError(element);
    throw MediaError((what + QStringLiteral(": ") + (reason.isEmpty() ? QStringLiteral("state change failed") : reason))
                         .toStdString());
}

}  // namespace zarvo::rtc
