#pragma once

#include "gst_ref.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

// GIO (under libnice) names a struct member `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <nice/agent.h>
#pragma pop_macro("signals")

namespace zarvo::rtc {

// The libnice agent behind a webrtcbin; empty when webrtcbin has none.
GObjectRef<NiceAgent> niceAgentOf(GstElement *webrtcbin);

// The end of the TURN relays of an agent whose webrtcbin was given TURN servers. Made with the peer
// connection, it follows the agent's candidate gathering; when the session ends, the thread that retires
// its pipeline calls release() while the pipeline still plays and settle() once it is stopped, before
// the last reference to the pipeline goes.
//
// webrtcbin 1.22 drops its agent without releasing anything: each session left its allocations on the
// TURN server until they expired, and libnice's refresh state behind in this process. libnice 0.1.21
// also gets a second allocation on the same relay address (TURN over TCP beside TURN over UDP), drops
// it as a duplicate at once and frees its refresh record (80 KB) only when its own deallocation timer
// gives up, since it never matches the server's answer to it: an agent disposed before that keeps the
// record for good.
class RelayRelease {
public:
    explicit RelayRelease(GObjectRef<NiceAgent> agent);
    ~RelayRelease();
    RelayRelease(const RelayRelease &) = delete;
    RelayRelease &operator=(const RelayRelease &) = delete;

    // Releases the allocations on their TURN servers and waits for the answers, at most `limit`; the
    // agent is of no use for relaying afterwards.
    void release(std::chrono::milliseconds limit);
    // Waits until libnice has given up on the duplicates' deallocations (the agent's own thread runs on
    // while webrtcbin lives), and for a release that is still on its way; bounded by twice the
    // deallocation time-out.
    void settle();

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point settledAt(Clock::time_point started) const;
    // Runs the context of release()'s answer for a short while.
    void tick();

    GObjectRef<NiceAgent> m_agent;
    std::shared_ptr<std::atomic<std::int64_t>> m_gatheredAt;  // Clock ticks; 0 until gathering is done
    gulong m_gatheringHandler = 0;
    GMainContext *m_context;  // where libnice answers release()
    std::chrono::milliseconds m_deallocationTimeout;
    Clock::time_point m_releaseStarted;
    bool m_releasing = false;
    bool m_released = false;
};

}  // namespace zarvo::rtc
