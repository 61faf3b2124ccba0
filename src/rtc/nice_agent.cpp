#include "nice_agent.h"

#include <algorithm>

namespace zarvo::rtc {

namespace {

using namespace std::chrono_literals;

// For the agent's thread to run the timer that has come due, on a busy machine.
constexpr auto kTimerSlack = 250ms;
constexpr auto kTick = 20ms;

// How long libnice waits for the answer to a TURN request before it gives up: its STUN timer doubles the
// delay at each retransmission but the last, which halves it.
std::chrono::milliseconds stunGiveUpTime(NiceAgent *agent)
{
    guint initial = 0;
    guint retransmissions = 0;
    g_object_get(agent, "stun-initial-timeout", &initial, "stun-max-retransmissions", &retransmissions, nullptr);
    guint delay = initial;
    guint total = initial;
    for (guint sent = 1; sent < retransmissions; ++sent) {
        delay = sent == retransmissions - 1 ? delay / 2 : delay * 2;
        total += delay;
    }
    return std::chrono::milliseconds(total);
}

}  // namespace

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

RelayRelease::RelayRelease(GObjectRef<NiceAgent> agent)
    : m_agent(std::move(agent)), m_gatheredAt(std::make_shared<std::atomic<std::int64_t>>(0)),
      m_context(g_main_context_new()), m_deallocationTimeout(stunGiveUpTime(m_agent.get()))
{
    // Raised on the agent's own thread; the stamp outlives whichever of the two ends first.
    m_gatheringHandler = g_signal_connect_data(
        m_agent.get(), "candidate-gathering-done", G_CALLBACK(+[](NiceAgent *, guint, gpointer stamp) {
            (*static_cast<std::shared_ptr<std::atomic<std::int64_t>> *>(stamp))
                ->store(Clock::now().time_since_epoch().count());
        }),
        new std::shared_ptr<std::atomic<std::int64_t>>(m_gatheredAt),
        [](gpointer stamp, GClosure *) { delete static_cast<std::shared_ptr<std::atomic<std::int64_t>> *>(stamp); },
        GConnectFlags(0));
}

RelayRelease::~RelayRelease()
{
    g_signal_handler_disconnect(m_agent.get(), m_gatheringHandler);
    g_main_context_unref(m_context);
}

void RelayRelease::release(std::chrono::milliseconds limit)
{
    m_releaseStarted = Clock::now();
    m_releasing = true;
    // libnice answers in the context that is the caller's default when it is asked.
    g_main_context_push_thread_default(m_context);
    nice_agent_close_async(
        m_agent.get(), [](GObject *, GAsyncResult *, gpointer done) { *static_cast<bool *>(done) = true; },
        &m_released);
    g_main_context_pop_thread_default(m_context);
    while (!m_released && Clock::now() < m_releaseStarted + limit)
        tick();
}

void RelayRelease::settle()
{
    const Clock::time_point started = Clock::now();
    while (Clock::now() < settledAt(started))
        tick();
}

RelayRelease::Clock::time_point RelayRelease::settledAt(Clock::time_point started) const
{
    const auto giveUp = m_deallocationTimeout + kTimerSlack;
    const Clock::time_point bound = started + 2 * giveUp;
    // Duplicates come before gathering is done; an agent still gathering may yet get one.
    const std::int64_t gathered = m_gatheredAt->load();
    Clock::time_point settled = gathered != 0 ? Clock::time_point(Clock::duration(gathered)) + giveUp : bound;
    if (m_releasing && !m_released)
        settled = std::max(settled, m_releaseStarted + giveUp);
    return std::min(settled, bound);
}

void RelayRelease::tick()
{
    bool due = false;
    GSource *timer = g_timeout_source_new(guint(kTick.count()));
    g_source_set_callback(
        timer,
        [](gpointer flag) {
            *static_cast<bool *>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &due, nullptr);
    g_source_attach(timer, m_context);
    while (!due)
        g_main_context_iteration(m_context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
}

}  // namespace zarvo::rtc
