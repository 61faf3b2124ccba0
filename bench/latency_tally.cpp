#include "latency_tally.h"

#include "figures.h"

#include <cstdio>

namespace zarvo::bench {

void LatencyTally::addAgentBlock(int block, const FlipLatencies &flips, const QString &agentOutput)
{
    addFlips(block, flips);
    m_stages.addAgentSession(agentOutput, flips.seen);
}

void LatencyTally::addViewerBlock(int block, const FlipLatencies &flips)
{
    addFlips(block, flips);
    m_stages.addViewerOnly(flips.seen);
}

void LatencyTally::addFlips(int block, const FlipLatencies &flips)
{
    m_flips += flips.flips;
    m_latencies.insert(m_latencies.end(), flips.latencies.begin(), flips.latencies.end());
    for (const unsigned colour : flips.missed)
        m_missed.push_back(
            {{"block", block}, {"colour", QStringLiteral("%1").arg(colour, 6, 16, QChar('0')).toStdString()}});
}

Json LatencyTally::figures() const
{
    return Json{{"failedBlocks", m_failedBlocks},      {"changes", m_flips},
                {"shown", m_latencies.size()},         {"missed", m_missed},
                {"latencyMs", summarize(m_latencies)}, {"stagesMs", m_stages.figures()}};
}

int latencySmoke(AgentStage &stage)
{
    constexpr int kChanges = 8;
    const int page = stage.openFirstViewer();
    if (page < 0)
        return 1;
    const FlipLatencies flips = measureColourFlips(stage.desktop(), stage.browser(), page, kChanges, 0);
    stage.closeViewer(page);
    LatencyTally tally;
    tally.addAgentBlock(1, flips, stage.agent().output());
    const Json figures = tally.figures();
    std::printf("%zu of %d colour changes shown, latency %s ms\nstages: %s\n", flips.latencies.size(), flips.flips,
                figures["latencyMs"].dump().c_str(), figures["stagesMs"].dump().c_str());
    // The breakdown must keep joining the agent's frame timing with what the viewer saw.
    return flips.latencies.empty() || figures["stagesMs"]["joined"] == 0 ? 1 : 0;
}

}  // namespace zarvo::bench
