#include "i420_picture.h"

#include "gst_elements.h"
#include "webrtc_types.h"

#include <libyuv/convert.h>

#include <algorithm>

namespace zarvo::rtc {

I420Picture::I420Picture(int width, int height)
{
    ensureGstInitialized();
    // BT.601 limited range is what the conversion writes; the caps say so, so the browser reads it so.
    m_caps.reset(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, width,
                                     "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, 0, 1,
                                     "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, "colorimetry", G_TYPE_STRING,
                                     "bt601", nullptr));
    if (!gst_video_info_from_caps(&m_info, m_caps.get()))
        throw MediaError("no I420 layout for the screen");
}

I420Picture::~I420Picture()
{
    clear();
}

void I420Picture::clear()
{
    if (m_frame)
        gst_buffer_unref(m_frame);
    m_frame = nullptr;
}

void I420Picture::setSequence(guint64 sequence)
{
    if (m_frame && gst_buffer_is_writable(m_frame))
        GST_BUFFER_OFFSET(m_frame) = sequence;
}

void I420Picture::update(const std::uint8_t *pixels, int stride, int top, int bottom)
{
    const int height = int(GST_VIDEO_INFO_HEIGHT(&m_info));
    if (!m_frame) {
        m_frame = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&m_info), nullptr);
        top = 0;
        bottom = height;
    } else if (GST_MINI_OBJECT_REFCOUNT_VALUE(m_frame) > 1 || !gst_buffer_is_all_memory_writable(m_frame)) {
        // An encoder still reads the current frame: the rows that did not change come from a copy.
        GstBuffer *copy = gst_buffer_copy_deep(m_frame);
        gst_buffer_unref(m_frame);
        m_frame = copy;
    }
    // Chroma rows cover two picture rows: start on an even row.
    top = std::clamp(top & ~1, 0, height);
    bottom = std::clamp(bottom, top, height);
    if (top == bottom)
        return;
    GstMapInfo map;
    if (!gst_buffer_map(m_frame, &map, GST_MAP_WRITE))
        throw MediaError("cannot write the screen's frame");
    const auto plane = [&](int index) { return map.data + GST_VIDEO_INFO_PLANE_OFFSET(&m_info, index); };
    const auto planeStride = [&](int index) { return GST_VIDEO_INFO_PLANE_STRIDE(&m_info, index); };
    libyuv::ARGBToI420(pixels + std::ptrdiff_t(top) * stride, stride, plane(0) + std::ptrdiff_t(top) * planeStride(0),
                       planeStride(0), plane(1) + std::ptrdiff_t(top / 2) * planeStride(1), planeStride(1),
                       plane(2) + std::ptrdiff_t(top / 2) * planeStride(2), planeStride(2),
                       int(GST_VIDEO_INFO_WIDTH(&m_info)), bottom - top);
    gst_buffer_unmap(m_frame, &map);
}

}  // namespace zarvo::rtc
