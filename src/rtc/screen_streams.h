#pragma once

#include "capture_source.h"
#include "core/compositor_stream.h"
#include "media_stream.h"
#include "peer_connection.h"

#include <QCoroTask>
#include <QList>
#include <QVariantList>

namespace zarvo::rtc {

// One captured stream shared by every session: a screen (its position in the capture list) or the
// audio (screenIndex -1).
struct ScreenStream {
    MediaStreamPtr stream;
    int screenIndex = -1;
    bool isAudio = false;
};

// What the first session of a run asks the capture for.
struct CaptureSettings {
    bool hideCursor = false;
    QString audioInput;   // "system", "microphone" or anything else (the default input)
    QString displayName;  // X display to capture; empty: the process's display
};

// The screen regions of a monitor list as getAllScreenResolutions gives it (maps with `size`
// {width, height}, `origin` {x, y} and `scale`), in the list's order; the picture is size x scale
// pixels at the origin. Entries that describe no picture are skipped.
QList<CaptureSource::ScreenRegion> screenRegions(const QVariantList &monitors, const CaptureSettings &settings);

// Captures every screen and then the audio. A screen or the audio that cannot be captured is traced
// ("handleStream catch", which screen and the error) and left out; the rest is captured all the same.
QCoro::Task<QList<ScreenStream>> captureScreenStreams(QVariantList monitors, CaptureSettings settings);
// The same for the screens a compositor streams, in their order (settings.displayName unused; the
// compositor draws the pointer).
QCoro::Task<QList<ScreenStream>> captureCompositorStreams(QList<CompositorStream> screens, CaptureSettings settings);

// Adds a session's tracks: all tracks of the audio stream and of every screen whose position is
// selected, each stream's audio tracks before its video tracks. A track that cannot be added is
// traced and skipped.
void addSessionTracks(PeerConnection &peerConnection, const QList<ScreenStream> &streams,
                      const QList<int> &selectScreen);

// Stops every track of every stream and empties the list.
void releaseScreenStreams(QList<ScreenStream> &streams);

}  // namespace zarvo::rtc
