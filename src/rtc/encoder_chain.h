#pragma once

#include "gst_ref.h"

#include <QString>

#include <vector>

namespace zarvo::rtc {

enum class VideoCodec { H264, VP8 };

// The codec of the deployment's encoder choice (video_encoder_choice.h).
VideoCodec configuredVideoCodec();

// Encoder, payloader and the RTP caps webrtcbin negotiates with, for one track. The elements are
// not yet in a bin; `encoder` is one of them.
struct EncoderChain {
    std::vector<GstElement *> elements;
    GstElement *encoder = nullptr;
    QString rtpCaps;
};

inline constexpr qint64 kDefaultVideoBitrate = 2'500'000;
inline constexpr qint64 kDefaultAudioBitrate = 64'000;

// H.264 is made by the deployment's choice of encoder: VA-API hardware or x264.
EncoderChain makeVideoEncoder(VideoCodec codec);
EncoderChain makeAudioEncoder();

// Live bitrate changes (bits per second), clamped to what each encoder accepts.
void setVideoBitrate(VideoCodec codec, GstElement *encoder, qint64 bitsPerSecond);
void setAudioBitrate(GstElement *encoder, qint64 bitsPerSecond);

}  // namespace zarvo::rtc
