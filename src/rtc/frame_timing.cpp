#include "frame_timing.h"

#include "core/deployment_settings.h"
#include "core/log.h"
#include "gst_ref.h"

#include <gst/rtp/gstrtpbuffer.h>

#include <chrono>

namespace zarvo::rtc {

namespace {

struct StageProbe {
    QString stage;
    QString track;
    bool lastPacketOnly = false;  // RTP: the packet with the marker bit ends the frame
};

void logBuffer(const StageProbe &probe, GstBuffer *buffer)
{
    if (probe.lastPacketOnly) {
        GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
        if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp))
            return;
        const bool last = gst_rtp_buffer_get_marker(&rtp);
        gst_rtp_buffer_unmap(&rtp);
        if (!last)
            return;
    }
    QString fields = QStringLiteral("track=%1 pts=%2").arg(probe.track).arg(GST_BUFFER_PTS(buffer));
    if (GST_BUFFER_OFFSET_IS_VALID(buffer) && !probe.lastPacketOnly && probe.stage == QStringLiteral("encoding"))
        fields += QStringLiteral(" seq=%1").arg(GST_BUFFER_OFFSET(buffer));
    if (probe.stage == QStringLiteral("encoded"))
        fields += QStringLiteral(" bytes=%1").arg(gst_buffer_get_size(buffer));
    logFrameStage(probe.stage, fields);
}

void addStageProbe(GstPad *pad, StageProbe probe)
{
    gst_pad_add_probe(
        pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        [](GstPad *, GstPadProbeInfo *info, gpointer data) {
            const auto &stage = *static_cast<const StageProbe *>(data);
            if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
                logBuffer(stage, GST_PAD_PROBE_INFO_BUFFER(info));
            } else if (GstBufferList *list = GST_PAD_PROBE_INFO_BUFFER_LIST(info)) {
                for (guint index = 0; index < gst_buffer_list_length(list); ++index)
                    logBuffer(stage, gst_buffer_list_get(list, index));
            }
            return GST_PAD_PROBE_OK;
        },
        new StageProbe(std::move(probe)), [](gpointer data) { delete static_cast<StageProbe *>(data); });
}

}  // namespace

bool frameTimingLogged()
{
    return DeploymentSettings::instance().frameTimingLogged();
}

double wallClockMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void logFrameStage(const QString &stage, const QString &fields)
{
    zarvoPrint(QStringLiteral("frame timing"),
               stage + QStringLiteral(" t=") + QString::number(wallClockMs(), 'f', 2) + QLatin1Char(' ') + fields);
}

void watchEncoderStages(GstElement *encoder, GstPad *toWebrtcbin, const QString &track)
{
    PadRef input = PadRef::adopt(gst_element_get_static_pad(encoder, "sink"));
    PadRef output = PadRef::adopt(gst_element_get_static_pad(encoder, "src"));
    addStageProbe(input.get(), {QStringLiteral("encoding"), track});
    addStageProbe(output.get(), {QStringLiteral("encoded"), track});
    addStageProbe(toWebrtcbin, {QStringLiteral("sent"), track, true});
}

}  // namespace zarvo::rtc
