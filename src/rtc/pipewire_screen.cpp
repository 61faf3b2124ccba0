#include "pipewire_screen.h"

#include "gst_elements.h"

#include <QString>

#include <unistd.h>

namespace zarvo::rtc {

namespace {

void closeDescriptor(gpointer fd)
{
    ::close(GPOINTER_TO_INT(fd));
}

}  // namespace

std::vector<GstElement *> pipewireScreenElements(UniqueFd pipewire, quint32 node)
{
    ensureGstInitialized();
    GstElement *source = makeElement("pipewiresrc");
    GstElement *convert = makeElement("videoconvert");
    GstElement *format = makeElement("capsfilter");
    // pipewiresrc connects on a copy of the descriptor; the original lives as long as the element, so
    // the connection goes when the capture does. always-copy hands the compositor its buffers back at
    // once instead of when the encoder is done with a frame.
    const int fd = pipewire.release();
    g_object_set_data_full(G_OBJECT(source), "zarvo-pipewire-fd", GINT_TO_POINTER(fd), closeDescriptor);
    g_object_set(source, "fd", fd, "path", QByteArray::number(node).constData(), "always-copy", TRUE, nullptr);
    setCaps(format, QStringLiteral("video/x-raw,format=I420"));
    return {source, convert, format};
}

}  // namespace zarvo::rtc
