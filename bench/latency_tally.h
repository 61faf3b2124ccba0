#pragma once

#include "agent_stage.h"
#include "colour_flips.h"
#include "core/json.h"
#include "frame_stages.h"

#include <QString>

#include <vector>

namespace zarvo::bench {

// The colour changes one setup showed over several blocks, and where their time went.
class LatencyTally {
public:
    // A block of the agent: `agentOutput` holds the service's lines of that block's session only.
    void addAgentBlock(int block, const FlipLatencies &flips, const QString &agentOutput);
    // A block of a sender that logs nothing: its stages are the viewer's only.
    void addViewerBlock(int block, const FlipLatencies &flips);
    // A block whose page showed no picture.
    void addFailedBlock() { ++m_failedBlocks; }

    // {failedBlocks, changes, shown, missed: [{block, colour 'rrggbb'}], latencyMs, stagesMs}
    Json figures() const;

private:
    void addFlips(int block, const FlipLatencies &flips);

    int m_failedBlocks = 0;
    int m_flips = 0;
    std::vector<double> m_latencies;
    Json m_missed = Json::array();
    FrameStages m_stages;
};

// A few colour changes to the agent of `stage` alone (frame timing on), printed: a check that the
// measurement and its stage breakdown still run. Answers 0 when changes were shown and joined with
// the agent's frame timing, 1 otherwise (after saying why on standard error).
int latencySmoke(AgentStage &stage);

}  // namespace zarvo::bench
