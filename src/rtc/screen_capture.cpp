#include "screen_capture.h"

#include <algorithm>

namespace zarvo::rtc {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::microseconds intervalOf(int framerate)
{
    return std::chrono::microseconds(1'000'000 / std::max(1, framerate));
}

}  // namespace

ScreenCapture::ScreenCapture(std::unique_ptr<ScreenFeed> feed, Deliver deliver, Failed failed)
    : m_feed(std::move(feed)), m_picture(m_feed->rect().width(), m_feed->rect().height()),
      m_deliver(std::move(deliver)), m_failed(std::move(failed)), m_thread([this] { run(); })
{
}

ScreenCapture::~ScreenCapture()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_feed->wake();
    m_thread.join();
}

void ScreenCapture::setRunning(bool running)
{
    {
        std::lock_guard lock(m_mutex);
        m_running = running;
    }
    m_changed.notify_all();
    m_feed->wake();
}

void ScreenCapture::setFramerates(int highest, int lowest)
{
    {
        std::lock_guard lock(m_mutex);
        m_highestRate = std::max(1, highest);
        m_lowestRate = std::clamp(lowest, 1, m_highestRate);
    }
    m_feed->wake();
}

void ScreenCapture::repeatLastFrame()
{
    {
        std::lock_guard lock(m_mutex);
        m_repeatWanted = true;
    }
    m_feed->wake();
}

void ScreenCapture::produce(bool full)
{
    const ScreenFeed::Picture picture = m_feed->grab(full || m_picture.empty());
    if (m_picture.empty() || picture.changedTop < picture.changedBottom)
        m_picture.update(picture.pixels, picture.stride, m_picture.empty() ? 0 : picture.changedTop,
                         m_picture.empty() ? m_feed->rect().height() : picture.changedBottom);
    GstBuffer *frame = m_picture.frame();
    m_deliver(frame, m_picture.caps());
    gst_buffer_unref(frame);
}

void ScreenCapture::run()
{
    const auto never = Clock::time_point::max();
    Clock::time_point lastMade;       // the last frame made from a change
    Clock::time_point lastDelivered;  // the last frame handed on, made or repeated
    Clock::time_point trailingRepeat = never;
    bool changePending = false;
    try {
        for (;;) {
            bool repeat = false;
            int highestRate = 0;
            int lowestRate = 0;
            {
                std::unique_lock lock(m_mutex);
                if (!m_running && !m_stopping) {
                    // Nothing is kept while nobody watches; the next run starts with a whole picture.
                    m_picture.clear();
                    m_changed.wait(lock, [this] { return m_running || m_stopping; });
                }
                if (m_stopping)
                    return;
                repeat = std::exchange(m_repeatWanted, false);
                highestRate = m_highestRate;
                lowestRate = m_lowestRate;
            }
            const auto now = Clock::now();
            const auto interval = intervalOf(highestRate);
            if (m_picture.empty() || (changePending && now >= lastMade + interval)) {
                produce(m_picture.empty());
                changePending = false;
                lastMade = lastDelivered = now;
                trailingRepeat = lowestRate < highestRate ? now + intervalOf(lowestRate) : never;
                continue;
            }
            if (repeat || now >= trailingRepeat || now >= lastDelivered + kCalmRepeat) {
                produce(false);
                lastDelivered = now;
                trailingRepeat = never;
                continue;
            }
            if (changePending) {
                m_feed->sleep(std::chrono::duration_cast<std::chrono::microseconds>(lastMade + interval - now));
                continue;
            }
            const auto until = std::min(trailingRepeat, lastDelivered + kCalmRepeat);
            changePending =
                m_feed->waitForChange(std::chrono::duration_cast<std::chrono::microseconds>(until - now), interval);
        }
    } catch (const std::exception &error) {  // the feed's and the conversion's
        m_failed(QString::fromUtf8(error.what()));
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopping; });
}

}  // namespace zarvo::rtc
