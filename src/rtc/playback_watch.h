#pragma once

#include <functional>

struct pa_context;
struct pa_glib_mainloop;

namespace zarvo::rtc {

// Follows whether anything plays on the sound server that pulsesrc records from (the one PULSE_SERVER
// and PULSE_COOKIE name): a playback stream that is not corked, on any output. The server tells of
// every stream that comes, goes or is corked (a subscription to its sink inputs), so nothing is asked
// while nothing changes. Reports each change; until it knows, and from the moment it cannot tell (no
// server, the connection lost), it reports playing, so that no sound is lost to it. Runs on the GLib
// main context of the event loop.
class PlaybackWatch {
public:
    explicit PlaybackWatch(std::function<void(bool playing)> changed);
    ~PlaybackWatch();
    PlaybackWatch(const PlaybackWatch &) = delete;
    PlaybackWatch &operator=(const PlaybackWatch &) = delete;

private:
    struct Callbacks;  // libpulse's, which reach the members below
    friend struct Callbacks;

    void list();
    void report(bool playing);

    std::function<void(bool)> m_changed;
    pa_glib_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    bool m_listing = false;
    bool m_listAgain = false;  // something changed while a listing ran
    int m_playingStreams = 0;  // of the listing that runs
    bool m_playing = true;
};

}  // namespace zarvo::rtc
