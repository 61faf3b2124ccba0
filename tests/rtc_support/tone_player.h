#pragma once

#include <QString>

#include <memory>

namespace zarvo::rtc::test {

// Something playing on the desktop: a 440 Hz tone into the default sound output of the process's
// PulseAudio server (PULSE_SERVER), or of `server` ("unix:PATH"), until the object goes.
class TonePlayer {
public:
    explicit TonePlayer(const QString &server = {});
    ~TonePlayer();
    TonePlayer(const TonePlayer &) = delete;
    TonePlayer &operator=(const TonePlayer &) = delete;
    bool playing() const { return m_playing; }
    // Pauses the tone (its stream stays, corked, as a paused player's does) or plays it again.
    void setPaused(bool paused);

private:
    struct Pipeline;
    std::unique_ptr<Pipeline> m_pipeline;
    bool m_playing = false;
};

}  // namespace zarvo::rtc::test
