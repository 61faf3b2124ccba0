#pragma once

#include "core/clock.h"

#include <gst/gst.h>

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace zarvo::rtc {

// Packets that arrived from the remote peer, counted on the streaming threads.
using ArrivalCount = std::shared_ptr<std::atomic<quint64>>;

// Counts what the remote peer sends through webrtcbin's ICE transports (RTP/RTCP and the DTLS that
// carries SCTP; STUN stays inside libnice). Probes the ICE sources webrtcbin has now, so call it once
// the transports exist (ICE connected); the probes go with the pipeline.
ArrivalCount countArrivals(GstElement *webrtcbin);

// A peer that is there keeps sending: RTCP receiver reports for the media it gets (about every second
// for video, at most 7.5 s apart for audio alone) and SCTP for the data channels. The ICE agent of
// webrtcbin 1.22 has no consent freshness, so a peer that vanished (network gone, process stopped)
// leaves ICE "connected" for good; this notices it instead. Ticks on the Clock; `silent` runs once,
// from a tick, when nothing arrived for `limit` (so it must not destroy the watch).
class SilenceWatch {
public:
    static constexpr std::chrono::seconds kLimit{8};
    static constexpr std::chrono::seconds kTick{1};

    SilenceWatch(ArrivalCount arrivals, std::function<void()> silent, std::chrono::milliseconds limit = kLimit);

private:
    void tick();

    ArrivalCount m_arrivals;
    std::function<void()> m_silent;
    std::chrono::milliseconds m_limit;
    quint64 m_lastCount = 0;
    qint64 m_quietSinceMs = 0;
    bool m_reported = false;
    Timer m_timer;
};

}  // namespace zarvo::rtc
