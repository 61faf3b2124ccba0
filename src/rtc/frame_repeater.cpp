#include "frame_repeater.h"

#include "frame_repeats.h"

#include <algorithm>

namespace zarvo::rtc {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

FrameRepeater::FrameRepeater(Deliver deliver) : m_deliver(std::move(deliver)), m_thread([this] { run(); }) {}

FrameRepeater::~FrameRepeater()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
    if (m_frame)
        gst_buffer_unref(m_frame);
}

void FrameRepeater::offer(GstBuffer *frame, GstCaps *caps)
{
    GstBuffer *previous = nullptr;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_frame, frame);
        m_caps.reset(caps);
        m_fresh = true;
    }
    m_changed.notify_all();
    if (previous)
        gst_buffer_unref(previous);
}

void FrameRepeater::setRunning(bool running)
{
    {
        std::lock_guard lock(m_mutex);
        m_running = running;
        // A new run starts with the picture as it is, however long ago it changed.
        m_repeatWanted = m_repeatWanted || running;
    }
    m_changed.notify_all();
}

void FrameRepeater::repeatLastFrame()
{
    {
        std::lock_guard lock(m_mutex);
        m_repeatWanted = true;
    }
    m_changed.notify_all();
}

void FrameRepeater::run()
{
    const auto never = Clock::time_point::max();
    Clock::time_point lastMade;       // the last new frame handed on
    Clock::time_point lastDelivered;  // the last frame handed on, new or repeated
    Clock::time_point nextSettle = never;
    std::size_t settleStep = 0;
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const auto now = Clock::now();
        const auto calmEnds = lastDelivered + kCalmRepeat;
        if (!m_running || !m_frame) {
            m_changed.wait(lock);
            continue;
        }
        if (!m_fresh && !m_repeatWanted && now < nextSettle && now < calmEnds) {
            m_changed.wait_until(lock, std::min(nextSettle, calmEnds));
            continue;
        }
        if (m_fresh) {
            lastMade = now;
            settleStep = 0;
            nextSettle = now + kSettleRepeats.front();
        } else if (now >= nextSettle) {
            ++settleStep;
            nextSettle = settleStep < kSettleRepeats.size() ? lastMade + kSettleRepeats[settleStep] : never;
        }
        m_fresh = m_repeatWanted = false;
        lastDelivered = now;
        GstBuffer *frame = gst_buffer_ref(m_frame);
        CapsPtr caps(gst_caps_ref(m_caps.get()));
        // Delivered unlocked: a sink may ask for a key frame from inside.
        lock.unlock();
        m_deliver(frame, caps.get());
        gst_buffer_unref(frame);
        caps.reset();
        lock.lock();
    }
}

}  // namespace zarvo::rtc
