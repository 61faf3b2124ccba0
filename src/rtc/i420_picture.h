#pragma once

#include "gst_ref.h"

#include <gst/video/video-info.h>

#include <cstdint>

namespace zarvo::rtc {

// The I420 copy of a screen of 32-bit pixels (blue in the lowest byte), kept up to date row band by
// row band. Each update gives a buffer for the encoders: the current one is written in place when no
// encoder holds it any more, else a new copy is made, so a frame handed out never changes under its reader.
class I420Picture {
public:
    I420Picture(int width, int height);
    ~I420Picture();
    I420Picture(const I420Picture &) = delete;
    I420Picture &operator=(const I420Picture &) = delete;

    // Converts rows [top, bottom) of `pixels` (the whole screen, `stride` bytes a row).
    void update(const std::uint8_t *pixels, int stride, int top, int bottom);
    // Numbers the current frame (its buffer offset) when nobody else holds it yet.
    void setSequence(guint64 sequence);
    // The picture as it is now: a buffer reference for the caller, and caps that live with this object.
    GstBuffer *frame() const { return m_frame ? gst_buffer_ref(m_frame) : nullptr; }
    GstCaps *caps() const { return m_caps.get(); }
    // Drops the picture (while nobody watches); the next update converts every row.
    void clear();
    bool empty() const { return m_frame == nullptr; }

private:
    GstVideoInfo m_info{};
    CapsPtr m_caps;
    GstBuffer *m_frame = nullptr;
};

}  // namespace zarvo::rtc
