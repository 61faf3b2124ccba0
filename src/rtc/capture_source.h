#pragma once

#include "core/unique_fd.h"
#include "frame_repeater.h"
#include "gst_ref.h"
#include "playback_watch.h"
#include "recording_demand.h"
#include "rtp_parameters.h"
#include "screen_capture.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvo::rtc {

// Takes the frames of a capture source, on the capture's streaming thread. Must not block.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // `buffer` and `caps` are borrowed for the call.
    virtual void pushFrame(GstBuffer *buffer, GstCaps *caps) = 0;
    // The frame rate this sink wants (video); the capture runs at the highest wanted rate.
    virtual int wantedFramerate() const = 0;
    // Whether this sink still waits for the frame that starts its stream (sound: the capture records
    // until every sink has had it, whatever plays).
    virtual bool awaitsFirstFrame() const { return false; }
};

// One device captured once and shared by every session: a screen region of an X server (a ScreenCapture
// thread, whose frames come as the screen changes), a monitor of a Wayland compositor (its PipeWire
// stream in a pipeline, repeated by a FrameRepeater) or an audio input (a pipeline ending in an
// appsink), handing each frame to the attached sinks. The device is opened at creation (so a missing display or sound
// server fails at once) and produces frames only while a sink is attached; the monitor of the sound output records
// only while something plays (RecordingDemand, PlaybackWatch). Event loop only, except where FrameSink and
// requestKeyFrame say otherwise.
class CaptureSource : public QObject {
    Q_OBJECT
public:
    struct ScreenRegion {
        QString displayName;  // empty: the process's display
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool showPointer = true;
    };

    // Throws MediaError when the device cannot be opened.
    static std::shared_ptr<CaptureSource> openScreen(const ScreenRegion &region);
    // The compositor's stream `node` of a monitor of `size` pixels, read on the PipeWire connection
    // `pipewire` (taken over); `session` is kept until the capture stops. Throws MediaError when the
    // stream cannot be opened.
    static std::shared_ptr<CaptureSource> openPipeWire(UniqueFd pipewire, quint32 node, QSize size,
                                                       std::shared_ptr<void> session = {});
    // `device` empty: the sound server's default input. kOutputMonitor records only while something plays.
    static std::shared_ptr<CaptureSource> openAudio(const QString &device);
    static constexpr const char *kOutputMonitor = "@DEFAULT_MONITOR@";

    ~CaptureSource() override;

    MediaKind kind() const { return m_kind; }
    QString description() const { return m_description; }
    QSize pictureSize() const { return m_pictureSize; }
    bool stopped() const { return !m_pipeline && !m_screen; }
    // Sound: whether the device records now.
    bool recording() const { return m_demand && m_demand->recording(); }

    // After detach() returns, the sink gets no more frames.
    void attach(FrameSink *sink);
    void detach(FrameSink *sink);
    // Re-reads the sinks' wanted frame rates (after one of them changed).
    void updateFramerate();
    // A receiver needs a key frame: a screen sends its last frame again at once. Any thread.
    void requestKeyFrame();
    // Releases the device for good.
    void stop();

    static constexpr int kDefaultFramerate = 30;
    static constexpr int kMaxFramerate = 60;

private:
    CaptureSource(MediaKind kind, QString description, QSize pictureSize);
    void build(std::vector<GstElement *> chain);
    void open();
    void setRunning(bool running);
    void deliver(GstBuffer *buffer, GstCaps *caps);
    void checkFirstFrames();
    static GstFlowReturn onNewSample(GstElement *appsink, gpointer self);
    static gboolean onBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    void fail(const QString &reason);

    MediaKind m_kind;
    QString m_description;
    QSize m_pictureSize;
    ElementRef m_pipeline;  // audio and PipeWire
    guint m_busWatch = 0;   // audio and PipeWire
    // Video; guarded by m_screenMutex where other threads reach them. m_repeater with a PipeWire pipeline.
    std::unique_ptr<ScreenCapture> m_screen;
    std::unique_ptr<FrameRepeater> m_repeater;
    std::shared_ptr<void> m_compositorSession;  // with a PipeWire pipeline
    std::mutex m_screenMutex;
    // Sound; m_playback for the output's monitor alone.
    std::unique_ptr<RecordingDemand> m_demand;
    std::unique_ptr<PlaybackWatch> m_playback;
    // Set on the loop when a sink attaches; the streaming thread clears it once every sink had its first frame.
    std::atomic<bool> m_awaitingFirstFrames{false};

    std::mutex m_sinksMutex;  // guards m_sinks against the streaming thread
    std::vector<FrameSink *> m_sinks;
};

}  // namespace zarvo::rtc
