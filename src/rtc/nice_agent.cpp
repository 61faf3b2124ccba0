#include "nice_agent.h"

namespace zarvo::rtc {

GObjectRef<NiceAgent> niceAgentOf(GstElement *webrtcbin)
{
    GstObject *ice = nullptr;
    g_object_get(webrtcbin, "ice-agent", &ice, nullptr);
    NiceAgent *agent = nullptr;
    if (ice) {
        g_object_get(ice, "agent", &agent, nullptr);
        gst_object_unref(ice);
    }
    return GObjectRef<NiceAgent>::adopt(agent);
}

void releaseRelayAllocations(NiceAgent *agent, std::chrono::milliseconds limit)
{
    // libnice answers in the calling thread's default context: a private one, iterated here until the
    // answer or the limit. An answer after the limit goes to a context nobody iterates any more.
    GMainContext *context = g_main_context_new();
    g_main_context_push_thread_default(context);
    bool released = false;
    bool timedOut = false;
    nice_agent_close_async(
        agent, [](GObject *, GAsyncResult *, gpointer done) { *static_cast<bool *>(done) = true; }, &released);
    GSource *deadline = g_timeout_source_new(guint(limit.count()));
    g_source_set_callback(
        deadline,
        [](gpointer expired) {
            *static_cast<bool *>(expired) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut, nullptr);
    g_source_attach(deadline, context);
    while (!released && !timedOut)
        g_main_context_iteration(context, TRUE);
    g_source_destroy(deadline);
    g_source_unref(deadline);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

}  // namespace zarvo::rtc
