#include "playback_watch.h"

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include <utility>

namespace zarvo::rtc {

struct PlaybackWatch::Callbacks {
    static void state(pa_context *context, void *data)
    {
        auto *watch = static_cast<PlaybackWatch *>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            // Subscribed before the first listing: a change after it is told, none is missed.
            pa_context_set_subscribe_callback(context, &Callbacks::event, watch);
            if (pa_operation *subscribing =
                    pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr))
                pa_operation_unref(subscribing);
            watch->list();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: watch->report(true); break;
        default: break;
        }
    }

    static void event(pa_context *, pa_subscription_event_type_t type, uint32_t, void *data)
    {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SINK_INPUT)
            static_cast<PlaybackWatch *>(data)->list();
    }

    static void stream(pa_context *, const pa_sink_input_info *stream, int last, void *data)
    {
        auto *watch = static_cast<PlaybackWatch *>(data);
        if (last == 0) {
            if (stream && !stream->corked)
                ++watch->m_playingStreams;
            return;
        }
        watch->m_listing = false;
        if (last < 0) {
            watch->report(true);
            return;
        }
        if (std::exchange(watch->m_listAgain, false)) {
            watch->list();
            return;
        }
        watch->report(watch->m_playingStreams > 0);
    }
};

PlaybackWatch::PlaybackWatch(std::function<void(bool playing)> changed)
    : m_changed(std::move(changed)), m_mainloop(pa_glib_mainloop_new(nullptr))
{
    m_context = pa_context_new(pa_glib_mainloop_get_api(m_mainloop), "ZarvoDesk");
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, &Callbacks::state, this);
    // The service must never start a sound server of its own.
    pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

PlaybackWatch::~PlaybackWatch()
{
    if (m_context) {
        // Disconnecting cancels a listing under way without calling it.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_glib_mainloop_free(m_mainloop);
}

void PlaybackWatch::list()
{
    if (m_listing) {
        m_listAgain = true;
        return;
    }
    pa_operation *listing = pa_context_get_sink_input_info_list(m_context, &Callbacks::stream, this);
    if (!listing) {
        report(true);
        return;
    }
    pa_operation_unref(listing);
    m_listing = true;
    m_playingStreams = 0;
}

void PlaybackWatch::report(bool playing)
{
    if (std::exchange(m_playing, playing) != playing)
        m_changed(playing);
}

}  // namespace zarvo::rtc
