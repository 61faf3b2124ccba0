#include "playout_delay_extension.h"

#include "gst_elements.h"

namespace zarvo::rtc {

namespace {

struct PlayoutDelayExtension {
    GstRTPHeaderExtension parent;
};

struct PlayoutDelayExtensionClass {
    GstRTPHeaderExtensionClass parent;
};

// Three bytes: the minimum and the maximum delay, 12 bits each, in units of 10 ms; both zero.
constexpr gsize kSize = 3;

void initClass(gpointer klass, gpointer)
{
    auto *extension = static_cast<GstRTPHeaderExtensionClass *>(klass);
    extension->get_supported_flags = [](GstRTPHeaderExtension *) {
        return GstRTPHeaderExtensionFlags(GST_RTP_HEADER_EXTENSION_ONE_BYTE | GST_RTP_HEADER_EXTENSION_TWO_BYTE);
    };
    extension->get_max_size = [](GstRTPHeaderExtension *, const GstBuffer *) { return kSize; };
    extension->write = [](GstRTPHeaderExtension *, const GstBuffer *, GstRTPHeaderExtensionFlags, GstBuffer *,
                          guint8 *data, gsize size) -> gssize {
        if (size < kSize)
            return -1;
        std::fill(data, data + kSize, guint8(0));
        return gssize(kSize);
    };
    // Sent only; what comes back is not looked at.
    extension->read = [](GstRTPHeaderExtension *, GstRTPHeaderExtensionFlags, const guint8 *, gsize, GstBuffer *) {
        return gboolean(TRUE);
    };
    gst_element_class_set_static_metadata(static_cast<GstElementClass *>(klass), "Playout delay",
                                          GST_RTP_HDREXT_ELEMENT_CLASS, "Asks the receiver to show frames at once",
                                          "ZarvoDesk");
    gst_rtp_header_extension_class_set_uri(extension, kPlayoutDelayUri);
}

GType playoutDelayExtensionType()
{
    static const GType type = g_type_register_static_simple(
        gst_rtp_header_extension_get_type(), "ZarvoPlayoutDelayExtension", sizeof(PlayoutDelayExtensionClass),
        initClass, sizeof(PlayoutDelayExtension), nullptr, GTypeFlags(0));
    return type;
}

}  // namespace

GstRTPHeaderExtension *makePlayoutDelayExtension(guint id)
{
    ensureGstInitialized();
    auto *extension = static_cast<GstRTPHeaderExtension *>(g_object_new(playoutDelayExtensionType(), nullptr));
    gst_object_ref_sink(extension);
    gst_rtp_header_extension_set_id(extension, id);
    return extension;
}

}  // namespace zarvo::rtc
