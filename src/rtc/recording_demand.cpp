#include "recording_demand.h"

namespace zarvo::rtc {

RecordingDemand::RecordingDemand(std::function<void(bool record)> record) : m_record(std::move(record)) {}

void RecordingDemand::receiverAttached()
{
    m_receivers = true;
    m_awaitingFirstFrames = true;
    update();
}

void RecordingDemand::receiversGone()
{
    m_receivers = false;
    m_awaitingFirstFrames = false;
    update();
}

void RecordingDemand::firstFramesSent()
{
    m_awaitingFirstFrames = false;
    update();
}

void RecordingDemand::setPlaying(bool playing)
{
    m_playing = playing;
    update();
}

void RecordingDemand::update()
{
    const bool wanted = m_receivers && (m_playing || m_awaitingFirstFrames);
    if (wanted || !m_receivers) {
        m_pause.reset();
        m_pausing = false;
        record(wanted);
        return;
    }
    if (!m_recording || m_pausing)
        return;
    m_pausing = true;
    // The fired handle is dropped by the next update, never inside its own call.
    m_pause = Clock::instance().callAfter(kHangover, [this] {
        m_pausing = false;
        record(false);
    });
}

void RecordingDemand::record(bool on)
{
    if (m_recording == on)
        return;
    m_recording = on;
    m_record(on);
}

}  // namespace zarvo::rtc
