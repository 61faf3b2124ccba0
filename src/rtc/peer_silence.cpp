#include "peer_silence.h"

namespace zarvo::rtc {

namespace {

GstPadProbeReturn countArrival(GstPad *, GstPadProbeInfo *, gpointer count)
{
    (*static_cast<ArrivalCount *>(count))->fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

}  // namespace

ArrivalCount countArrivals(GstElement *webrtcbin)
{
    auto count = std::make_shared<std::atomic<quint64>>(0);
    GstIterator *sources = gst_bin_iterate_all_by_element_factory_name(GST_BIN(webrtcbin), "nicesrc");
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(sources, &item) == GST_ITERATOR_OK) {
        auto *source = GST_ELEMENT(g_value_get_object(&item));
        if (GstPad *pad = gst_element_get_static_pad(source, "src")) {
            gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                              countArrival, new ArrivalCount(count),
                              [](gpointer kept) { delete static_cast<ArrivalCount *>(kept); });
            gst_object_unref(pad);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(sources);
    return count;
}

SilenceWatch::SilenceWatch(ArrivalCount arrivals, std::function<void()> silent, std::chrono::milliseconds limit)
    : m_arrivals(std::move(arrivals)), m_silent(std::move(silent)), m_limit(limit), m_lastCount(m_arrivals->load()),
      m_quietSinceMs(Clock::instance().nowMs()), m_timer(Clock::instance().callEvery(kTick, [this] { tick(); }))
{
}

void SilenceWatch::tick()
{
    if (m_reported)
        return;
    const quint64 count = m_arrivals->load();
    const qint64 now = Clock::instance().nowMs();
    if (count != m_lastCount) {
        m_lastCount = count;
        m_quietSinceMs = now;
        return;
    }
    if (now - m_quietSinceMs < m_limit.count())
        return;
    m_reported = true;
    m_silent();
}

}  // namespace zarvo::rtc
