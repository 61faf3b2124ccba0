#pragma once

#include "core/unique_fd.h"
#include "holder_protocol.h"
#include "platform/linux/screen_picture.h"

#include <QList>

#include <chrono>
#include <cstdint>
#include <vector>

namespace zarvo::wayland {

// The monitors of a still picture as one picture laid out as they are: the box around them, black
// where no monitor is.
struct LaidOutPicture {
    std::vector<std::uint8_t> bytes;  // BGRx, rows of width * 4 bytes
    int width = 0;
    int height = 0;
    BgrxPixels pixels() const { return {bytes.data(), width, height, width * 4}; }
};

// Reads one frame of each of `streams` (a still picture's: each starts with a frame) on the PipeWire
// connection `pipewire` and lays them out. Waits up to `limit` for all of them. Throws
// std::runtime_error saying what is missing. Blocks: for a worker thread.
LaidOutPicture readStillPicture(const UniqueFd &pipewire, const QList<MonitorStream> &streams,
                                std::chrono::milliseconds limit);

}  // namespace zarvo::wayland
