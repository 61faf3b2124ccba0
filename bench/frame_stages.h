#pragma once

#include "colour_flips.h"
#include "core/json.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace zarvo::bench {

// Where a change's glass-to-glass time goes, stage by stage: the agent's own "frame timing" lines
// (capture, encoding, encoded, sent; a Wayland capture logs no capture line, and the time the
// painting client drew the change stands before the encoder instead) joined with the viewer's times of
// the frame that first showed the change (received, decoded, handed to the display: shown). The frame is found by its
// RTP time stamp: the agent's time stamp of a frame (pts) plus one offset per session.
class FrameStages {
public:
    FrameStages();

    // Adds the stages of one session's changes: `agentOutput` holds the service's lines of that
    // session only (one video track). Changes that cannot be joined add nothing.
    void addAgentSession(const QString &agentOutput, const std::vector<SeenFlip> &seen);
    // Adds the viewer's side only (a sender that logs nothing): change to received, then as above.
    void addViewerOnly(const std::vector<SeenFlip> &seen);

    // [{stage, count, p50, p95}] in the stages' order, those with samples only; plus how many
    // changes were joined.
    Json figures() const;

private:
    void add(const char *stage, double ms);
    void addViewerStages(const SeenFlip &flip);

    std::vector<std::pair<std::string, std::vector<double>>> m_samples;
    int m_joined = 0;
};

}  // namespace zarvo::bench
