#include "hardware_encoder.h"

#include "gst_elements.h"

#include <algorithm>

namespace zarvo::rtc {

namespace {

constexpr guint kKeyFrameInterval = 600;
// The fastest of the 1 (best) to 7 scale; a driver with fewer levels takes its fastest.
constexpr guint kFastestTargetUsage = 7;

// Clamped to the range this element's version accepts; a property the version lacks is left out.
void setUint(GstElement *element, const char *name, guint value)
{
    GParamSpec *property = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name);
    if (!property || !G_IS_PARAM_SPEC_UINT(property))
        return;
    const GParamSpecUInt *range = G_PARAM_SPEC_UINT(property);
    g_object_set(element, name, std::clamp(value, range->minimum, range->maximum), nullptr);
}

bool madeBy(GstElement *element, VideoEncoder encoder)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    return factory && g_str_equal(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), encoderFactory(encoder));
}

}  // namespace

HardwareState tryHardwareEncoder(VideoEncoder encoder)
{
    GObjectRef<GstElementFactory> factory =
        GObjectRef<GstElementFactory>::adopt(gst_element_factory_find(encoderFactory(encoder)));
    if (!factory)
        return HardwareState::Missing;
    ElementRef element = ElementRef::adopt(gst_element_factory_create(factory.get(), nullptr));
    if (!element)
        return HardwareState::Unusable;
    HardwareState state = HardwareState::Unusable;
    if (gst_element_set_state(element.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) {
        PadRef source = PadRef::adopt(gst_element_get_static_pad(element.get(), "src"));
        const CapsPtr wanted = capsFromString(QString::fromLatin1(kConstrainedBaselineCaps));
        const CapsPtr offered(source ? gst_pad_query_caps(source.get(), wanted.get()) : nullptr);
        if (offered && !gst_caps_is_empty(offered.get()))
            state = HardwareState::Usable;
    }
    gst_element_set_state(element.get(), GST_STATE_NULL);
    return state;
}

GstElement *makeHardwareEncoder(VideoEncoder encoder)
{
    GstElement *element = makeElement(encoderFactory(encoder));
    gst_util_set_object_arg(G_OBJECT(element), "rate-control", "cbr");
    if (encoder == VideoEncoder::VaH264) {
        setUint(element, "b-frames", 0);
        setUint(element, "key-int-max", kKeyFrameInterval);
        setUint(element, "target-usage", kFastestTargetUsage);
    } else {
        setUint(element, "max-bframes", 0);
        setUint(element, "keyframe-period", kKeyFrameInterval);
        setUint(element, "quality-level", kFastestTargetUsage);
        // Milliseconds of the bitrate, as x264's rate buffer: a big change still looks right and no
        // burst outlasts it by much.
        setUint(element, "cpb-length", 250);
    }
    return element;
}

bool isHardwareEncoder(GstElement *element)
{
    return madeBy(element, VideoEncoder::VaH264) || madeBy(element, VideoEncoder::VaapiH264);
}

void setHardwareBitrate(GstElement *encoder, guint kilobits)
{
    // vah264enc's buffer is in kbit and it takes 2 s instead of anything under half a second of the
    // bitrate; it is set first because the bitrate's change is what makes the encoder reconfigure.
    if (madeBy(encoder, VideoEncoder::VaH264))
        setUint(encoder, "cpb-size", std::max(1u, kilobits / 2));
    setUint(encoder, "bitrate", kilobits);
}

}  // namespace zarvo::rtc
