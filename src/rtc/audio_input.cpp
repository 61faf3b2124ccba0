#include "audio_input.h"

#include "capture_source.h"
#include "gst_elements.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace zarvo::rtc {

namespace {

// One running monitor for the process: a stopped one probes the sound server on every listing, and
// the PulseAudio provider leaks a connection per probe.
GstDeviceMonitor *audioSourceMonitor()
{
    static GstDeviceMonitor *const monitor = [] {
        ensureGstInitialized();
        GstDeviceMonitor *created = gst_device_monitor_new();
        gst_device_monitor_add_filter(created, "Audio/Source", nullptr);
        gst_device_monitor_start(created);
        return created;
    }();
    return monitor;
}

// The device name of the last input that is not a monitor of an output (blocking: may talk to the
// sound server).
QString lastMicrophone()
{
    GstDeviceMonitor *monitor = audioSourceMonitor();
    QString name;
    GList *devices = gst_device_monitor_get_devices(monitor);
    for (GList *item = devices; item; item = item->next) {
        GstDevice *device = GST_DEVICE(item->data);
        GstStructure *properties = gst_device_get_properties(device);
        const gchar *deviceClass = properties ? gst_structure_get_string(properties, "device.class") : nullptr;
        const bool isMonitor = deviceClass && g_str_equal(deviceClass, "monitor");
        if (properties)
            gst_structure_free(properties);
        if (isMonitor)
            continue;
        if (GstElement *element = gst_device_create_element(device, nullptr)) {
            gst_object_ref_sink(element);
            gchar *deviceName = nullptr;
            if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "device"))
                g_object_get(element, "device", &deviceName, nullptr);
            if (deviceName)
                name = QString::fromUtf8(deviceName);
            g_free(deviceName);
            gst_object_unref(element);
        }
    }
    g_list_free_full(devices, gst_object_unref);
    return name;
}

}  // namespace

QCoro::Task<QString> audioSourceFor(QString audioInput)
{
    if (audioInput == QLatin1String("system"))
        co_return QString::fromLatin1(CaptureSource::kOutputMonitor);
    if (audioInput == QLatin1String("microphone"))
        co_return co_await QtConcurrent::run(lastMicrophone);
    co_return QString();
}

}  // namespace zarvo::rtc
