#pragma once

#include "unique_fd.h"

#include <QList>
#include <QMetaType>
#include <QSize>

#include <memory>

namespace zarvo {

// One monitor of a desktop whose compositor streams its screens over PipeWire, as the platform hands it
// to the capture: a PipeWire connection of its own (the capture takes it over), the stream's node, the
// picture's size, and what keeps the compositor's session open while the capture runs.
struct CompositorStream {
    std::shared_ptr<UniqueFd> pipewire;  // shared so that it can travel in a QVariant
    quint32 node = 0;
    QSize size;
    std::shared_ptr<void> session;
};

}  // namespace zarvo

Q_DECLARE_METATYPE(zarvo::CompositorStream)
