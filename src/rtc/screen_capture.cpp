#include "screen_capture.h"

#include "frame_timing.h"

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
      m_timingLogged(frameTimingLogged()), m_deliver(std::move(deliver)), m_failed(std::move(failed)),
      m_thread([this] { run(); })
{
}

ScreenCapture::~ScreenCapture()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        wakeLocked();
    }
    m_changed.notify_all();
    m_thread.join();
}

void ScreenCapture::setRunning(bool running)
{
    {
        std::lock_guard lock(m_mutex);
        m_running = running;
        wakeLocked();
    }
    m_changed.notify_all();
}

void ScreenCapture::setFramerates(int highest, int lowest)
{
    std::lock_guard lock(m_mutex);
    m_highestRate = std::max(1, highest);
    m_lowestRate = std::clamp(lowest, 1, m_highestRate);
    wakeLocked();
}

void ScreenCapture::repeatLastFrame()
{
    std::lock_guard lock(m_mutex);
    m_repeatWanted = true;
    wakeLocked();
}

void ScreenCapture::wakeLocked()
{
    if (m_feed)
        m_feed->wake();
}

void ScreenCapture::produce(ScreenFeed::Rows rows)
{
    const double start = m_timingLogged ? wallClockMs() : 0;
    // Without a picture (the first frame of a run) every row is grabbed, and so converted.
    const ScreenFeed::Picture picture = m_feed->grab(m_picture.empty() ? ScreenFeed::Rows::All : rows);
    const double grabbed = m_timingLogged ? wallClockMs() : 0;
    if (picture.changedTop < picture.changedBottom) {
        m_picture.update(picture.pixels, picture.stride, picture.changedTop, picture.changedBottom);
        m_picture.setSequence(++m_sequence);
        if (m_timingLogged)
            logFrameStage(QStringLiteral("capture"), QStringLiteral("seq=%1 changed=%2 grabbed=%3 rows=%4")
                                                         .arg(m_sequence)
                                                         .arg(m_changeNoticed > 0 ? m_changeNoticed : start, 0, 'f', 2)
                                                         .arg(grabbed, 0, 'f', 2)
                                                         .arg(picture.changedBottom - picture.changedTop));
    }
    m_changeNoticed = 0;
    GstBuffer *frame = m_picture.frame();
    m_deliver(frame, m_picture.caps());
    gst_buffer_unref(frame);
}

void ScreenCapture::run()
{
    QString failure;
    try {
        loop();
    } catch (const std::exception &error) {  // the feed's and the conversion's
        failure = QString::fromUtf8(error.what());
    }
    // Closed on this thread: after a lost server Xlib keeps the connection locked to the thread that
    // found it so, and a close from another thread would wait for ever.
    std::unique_ptr<ScreenFeed> feed;
    {
        std::lock_guard lock(m_mutex);
        feed = std::move(m_feed);
    }
    feed.reset();
    if (failure.isEmpty())
        return;
    m_failed(failure);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopping; });
}

void ScreenCapture::loop()
{
    const auto never = Clock::time_point::max();
    Clock::time_point lastMade;       // the last frame made from a change
    Clock::time_point lastDelivered;  // the last frame handed on, made or repeated
    Clock::time_point nextSettle = never;
    std::size_t settleStep = 0;
    std::chrono::microseconds firstSettle{0};
    bool changePending = false;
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
            // While changes keep coming (typing) each new frame sharpens the picture as a repeat would,
            // so the first repeat is left out; the later ones follow the burst's last change. Not when a
            // session runs slower than the capture: the first repeat brings it a change it dropped.
            const bool inBurst = !m_picture.empty() && now - lastMade < kSettleRepeats[1] && lowestRate == highestRate;
            produce(ScreenFeed::Rows::Damaged);
            changePending = false;
            lastMade = lastDelivered = now;
            // A session slower than the capture would drop this frame if nothing followed it.
            firstSettle = std::max<std::chrono::microseconds>(kSettleRepeats.front(), intervalOf(lowestRate));
            settleStep = inBurst ? 1 : 0;
            nextSettle = now + firstSettle + (kSettleRepeats[settleStep] - kSettleRepeats.front());
            continue;
        }
        if (repeat || now >= nextSettle || now >= lastDelivered + kCalmRepeat) {
            // The calm repeat looks at every row: a change whose damage never came is on the viewer's
            // screen within one calm period.
            produce(now >= lastDelivered + kCalmRepeat ? ScreenFeed::Rows::Compared : ScreenFeed::Rows::Damaged);
            lastDelivered = now;
            if (now >= nextSettle) {
                ++settleStep;
                nextSettle = settleStep < kSettleRepeats.size()
                                 ? lastMade + firstSettle + (kSettleRepeats[settleStep] - kSettleRepeats.front())
                                 : never;
            }
            continue;
        }
        if (changePending) {
            m_feed->sleep(std::chrono::duration_cast<std::chrono::microseconds>(lastMade + interval - now));
            continue;
        }
        const auto until = std::min(nextSettle, lastDelivered + kCalmRepeat);
        changePending =
            m_feed->waitForChange(std::chrono::duration_cast<std::chrono::microseconds>(until - now), interval);
        if (changePending && m_timingLogged)
            m_changeNoticed = wallClockMs();
    }
}

}  // namespace zarvo::rtc
