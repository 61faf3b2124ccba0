#include "screen_streams.h"

#include "audio_input.h"
#include "core/log.h"
#include "core/random_string.h"

#include <cmath>
#include <functional>

namespace zarvo::rtc {

namespace {

MediaStreamPtr streamOf(MediaKind kind, std::shared_ptr<CaptureSource> capture)
{
    auto stream = std::make_shared<MediaStream>(zarvoGetRandomString(16));
    stream->addTrack(std::make_shared<MediaStreamTrack>(kind, zarvoGetRandomString(16), std::move(capture)));
    return stream;
}

}  // namespace

QList<CaptureSource::ScreenRegion> screenRegions(const QVariantList &monitors, const CaptureSettings &settings)
{
    QList<CaptureSource::ScreenRegion> regions;
    for (const QVariant &entry : monitors) {
        const QVariantMap monitor = entry.toMap();
        const QVariantMap size = monitor.value(QStringLiteral("size")).toMap();
        const QVariantMap origin = monitor.value(QStringLiteral("origin")).toMap();
        bool scaleOk = false;
        double scale = monitor.value(QStringLiteral("scale")).toDouble(&scaleOk);
        if (!scaleOk || !std::isfinite(scale) || scale <= 0)
            scale = 1.0;
        CaptureSource::ScreenRegion region;
        region.displayName = settings.displayName;
        region.showPointer = !settings.hideCursor;
        region.x = origin.value(QStringLiteral("x")).toInt();
        region.y = origin.value(QStringLiteral("y")).toInt();
        region.width = int(std::lround(size.value(QStringLiteral("width")).toDouble() * scale));
        region.height = int(std::lround(size.value(QStringLiteral("height")).toDouble() * scale));
        if (region.width > 0 && region.height > 0)
            regions.append(region);
    }
    return regions;
}

namespace {

using ScreenOpener = std::function<std::shared_ptr<CaptureSource>()>;

// Each screen and the sound on its own: one that cannot be captured takes nothing else with it, and the
// others keep their positions in the list.
QCoro::Task<QList<ScreenStream>> captureEach(QList<ScreenOpener> screens, QString audioInput)
{
    QList<ScreenStream> streams;
    for (int screenIndex = 0; screenIndex < screens.size(); ++screenIndex) {
        try {
            streams.append({streamOf(MediaKind::Video, screens[screenIndex]()), screenIndex, false});
        } catch (const std::exception &error) {
            zarvoPrint(QStringLiteral("handleStream catch"),
                       QStringLiteral("screen %1: %2").arg(screenIndex).arg(QString::fromUtf8(error.what())));
        }
    }
    try {
        const QString source = co_await audioSourceFor(audioInput);
        streams.append({streamOf(MediaKind::Audio, CaptureSource::openAudio(source)), -1, true});
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("handleStream catch"), QString::fromUtf8(error.what()));
    }
    co_return streams;
}

}  // namespace

QCoro::Task<QList<ScreenStream>> captureScreenStreams(QVariantList monitors, CaptureSettings settings)
{
    QList<ScreenOpener> screens;
    for (const CaptureSource::ScreenRegion &region : screenRegions(monitors, settings))
        screens.append([region] { return CaptureSource::openScreen(region); });
    return captureEach(std::move(screens), settings.audioInput);
}

QCoro::Task<QList<ScreenStream>> captureCompositorStreams(QList<CompositorStream> screens, CaptureSettings settings)
{
    QList<ScreenOpener> openers;
    for (const CompositorStream &screen : screens)
        openers.append([screen] {
            return CaptureSource::openPipeWire(std::move(*screen.pipewire), screen.node, screen.size, screen.session);
        });
    return captureEach(std::move(openers), settings.audioInput);
}

void addSessionTracks(PeerConnection &peerConnection, const QList<ScreenStream> &streams,
                      const QList<int> &selectScreen)
{
    for (const ScreenStream &screen : streams) {
        if (!screen.isAudio && !selectScreen.contains(screen.screenIndex))
            continue;
        for (const MediaStreamTrackPtr &track : screen.stream->getAudioTracks() + screen.stream->getVideoTracks()) {
            try {
                peerConnection.addTrack(track, *screen.stream);
            } catch (const std::exception &error) {
                zarvoPrint(QStringLiteral("addTrack错误"), QString::fromUtf8(error.what()));
            }
        }
    }
}

void releaseScreenStreams(QList<ScreenStream> &streams)
{
    for (const ScreenStream &screen : std::exchange(streams, {}))
        screen.stream->dispose();
}

}  // namespace zarvo::rtc
