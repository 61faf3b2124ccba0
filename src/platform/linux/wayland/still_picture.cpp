#include "still_picture.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace zarvo::wayland {

namespace {

// A laid-out picture beyond this is not a desktop's (16 monitors of the largest side at most).
constexpr qint64 kLargestPicture = qint64{256} * 1024 * 1024;

struct ElementUnref {
    void operator()(GstElement *element) const
    {
        gst_element_set_state(element, GST_STATE_NULL);
        gst_object_unref(element);
    }
};
struct SampleUnref {
    void operator()(GstSample *sample) const { gst_sample_unref(sample); }
};

QString describe(const QList<MonitorStream> &streams, int fd)
{
    QString description;
    for (int index = 0; index < streams.size(); ++index)
        description +=
            QStringLiteral("pipewiresrc fd=%1 path=%2 always-copy=true ! videoconvert ! video/x-raw,format=BGRx ! "
                           "appsink name=monitor%3 sync=false max-buffers=1 drop=true ")
                .arg(fd)
                .arg(streams[index].node)
                .arg(index);
    return description;
}

QRect boxAround(const QList<MonitorStream> &streams)
{
    QRect box;
    for (const MonitorStream &stream : streams)
        box = box.united(stream.geometry);
    return box;
}

// Copies the sample's frame to its monitor's place, cut to that place and to the picture.
void place(GstSample *sample, const QRect &where, LaidOutPicture &picture)
{
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        throw std::runtime_error("a monitor's frame has no picture format");
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        throw std::runtime_error("a monitor's frame cannot be read");
    const int width = std::min({GST_VIDEO_FRAME_WIDTH(&frame), where.width(), picture.width - where.x()});
    const int height = std::min({GST_VIDEO_FRAME_HEIGHT(&frame), where.height(), picture.height - where.y()});
    const auto *source = static_cast<const std::uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    for (int row = 0; row < height; ++row)
        std::memcpy(picture.bytes.data() +
                        (std::size_t(where.y() + row) * std::size_t(picture.width) + std::size_t(where.x())) * 4,
                    source + std::size_t(row) * std::size_t(sourceStride), std::size_t(std::max(width, 0)) * 4);
    gst_video_frame_unmap(&frame);
}

}  // namespace

LaidOutPicture readStillPicture(const UniqueFd &pipewire, const QList<MonitorStream> &streams,
                                std::chrono::milliseconds limit)
{
    if (streams.isEmpty() || streams.size() > kMaxStreams || !pipewire.valid())
        throw std::runtime_error("no monitor to take a picture of");
    const QRect box = boxAround(streams);
    if (qint64(box.width()) * box.height() * 4 > kLargestPicture)
        throw std::runtime_error("the monitors' layout is too large for a picture");
    GError *error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        const std::string reason = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("GStreamer cannot start: " + reason);
    }
    // Every source on the one connection: they share its PipeWire core.
    std::unique_ptr<GstElement, ElementUnref> pipeline(
        gst_parse_launch(describe(streams, pipewire.get()).toUtf8().constData(), &error));
    if (!pipeline || error) {
        const std::string reason = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("the still picture's pipeline cannot be made: " + reason);
    }
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw std::runtime_error("the monitors' streams cannot be read");

    LaidOutPicture picture;
    picture.width = box.width();
    picture.height = box.height();
    picture.bytes.assign(std::size_t(picture.width) * std::size_t(picture.height) * 4, 0);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (int index = 0; index < streams.size(); ++index) {
        const QByteArray name = "monitor" + QByteArray::number(index);
        GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline.get()), name.constData());
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero()));
        std::unique_ptr<GstSample, SampleUnref> sample(
            gst_app_sink_try_pull_sample(GST_APP_SINK(sink), GstClockTime(left.count())));
        gst_object_unref(sink);
        if (!sample)
            throw std::runtime_error(
                QStringLiteral("monitor %1 gave no frame in time").arg(streams[index].connector).toStdString());
        place(sample.get(), streams[index].geometry.translated(-box.topLeft()), picture);
    }
    return picture;
}

}  // namespace zarvo::wayland
