#include "media_stream.h"

#include "capture_source.h"

namespace zarvo::rtc {

MediaStreamTrack::MediaStreamTrack(MediaKind kind, QString id, std::shared_ptr<CaptureSource> source)
    : m_kind(kind), m_id(std::move(id)), m_source(std::move(source))
{
}

MediaStreamTrack::~MediaStreamTrack() = default;

void MediaStreamTrack::stop()
{
    m_ended = true;
    if (m_source)
        m_source->stop();
    m_source.reset();
}

void MediaStream::dispose()
{
    for (const MediaStreamTrackPtr &track : m_tracks)
        track->stop();
    m_tracks.clear();
}

QList<MediaStreamTrackPtr> MediaStream::tracksOf(MediaKind kind) const
{
    QList<MediaStreamTrackPtr> tracks;
    for (const MediaStreamTrackPtr &track : m_tracks) {
        if (track->kind() == kind)
            tracks.append(track);
    }
    return tracks;
}

}  // namespace zarvo::rtc
