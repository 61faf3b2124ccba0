#pragma once

#include "rtp_parameters.h"

#include <QList>
#include <QString>

#include <memory>

namespace zarvo::rtc {

class CaptureSource;

// W3C MediaStreamTrack over one capture source. stop() ends the track and releases its capture.
class MediaStreamTrack {
public:
    MediaStreamTrack(MediaKind kind, QString id, std::shared_ptr<CaptureSource> source);
    ~MediaStreamTrack();
    MediaStreamTrack(const MediaStreamTrack &) = delete;
    MediaStreamTrack &operator=(const MediaStreamTrack &) = delete;

    MediaKind kind() const { return m_kind; }
    QString id() const { return m_id; }
    bool ended() const { return m_ended; }
    // The capture behind the track; null once the track has ended.
    const std::shared_ptr<CaptureSource> &source() const { return m_source; }
    void stop();

private:
    MediaKind m_kind;
    QString m_id;
    std::shared_ptr<CaptureSource> m_source;
    bool m_ended = false;
};

using MediaStreamTrackPtr = std::shared_ptr<MediaStreamTrack>;

// W3C MediaStream: an id that the remote side sees (the msid of its tracks) and the tracks.
class MediaStream {
public:
    explicit MediaStream(QString id) : m_id(std::move(id)) {}

    QString id() const { return m_id; }
    void addTrack(MediaStreamTrackPtr track) { m_tracks.append(std::move(track)); }
    QList<MediaStreamTrackPtr> getAudioTracks() const { return tracksOf(MediaKind::Audio); }
    QList<MediaStreamTrackPtr> getVideoTracks() const { return tracksOf(MediaKind::Video); }
    // Stops every track and lets go of them.
    void dispose();

private:
    QList<MediaStreamTrackPtr> tracksOf(MediaKind kind) const;

    QString m_id;
    QList<MediaStreamTrackPtr> m_tracks;
};

using MediaStreamPtr = std::shared_ptr<MediaStream>;

}  // namespace zarvo::rtc
