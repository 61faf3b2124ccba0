#include "tone_player.h"

#include "rtc/gst_elements.h"

namespace zarvo::rtc::test {

struct TonePlayer::Pipeline {
    GstElement *element = nullptr;
};

TonePlayer::TonePlayer(const QString &server) : m_pipeline(std::make_unique<Pipeline>())
{
    ensureGstInitialized();
    m_pipeline->element = gst_parse_launch(
        "audiotestsrc is-live=true freq=440 volume=0.5 ! audioconvert ! pulsesink name=output", nullptr);
    if (m_pipeline->element && !server.isEmpty()) {
        GstElement *output = gst_bin_get_by_name(GST_BIN(m_pipeline->element), "output");
        // pulsesink shares one connection among the sinks of one client name: another server, another name.
        const QByteArray name = "tone on " + server.toUtf8();
        g_object_set(output, "server", server.toUtf8().constData(), "client-name", name.constData(), nullptr);
        gst_object_unref(output);
    }
    m_playing = m_pipeline->element &&
                gst_element_set_state(m_pipeline->element, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void TonePlayer::setPaused(bool paused)
{
    if (m_pipeline->element)
        gst_element_set_state(m_pipeline->element, paused ? GST_STATE_PAUSED : GST_STATE_PLAYING);
}

TonePlayer::~TonePlayer()
{
    if (!m_pipeline->element)
        return;
    gst_element_set_state(m_pipeline->element, GST_STATE_NULL);
    gst_object_unref(m_pipeline->element);
}

}  // namespace zarvo::rtc::test
