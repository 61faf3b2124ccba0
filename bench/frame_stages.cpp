#include "frame_stages.h"

#include "figures.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

namespace zarvo::bench {

namespace {

// In the order a frame passes them. Up to the encoder an X capture logs three stages ("changeSeen" to
// "queued"); a Wayland one logs none, and the painting client's time splits that part ("drawn",
// "composited"). "toReceived" stands for everything up to "network" where the sender logs nothing.
constexpr const char *kStages[] = {"drawn",   "composited", "changeSeen", "grabbed",    "converted",    "queued",
                                   "encoded", "sent",       "network",    "toReceived", "jitterBuffer", "decode"};

// A change is joined with the frames sent this long before the viewer received one.
constexpr double kLongestInFlightMs = 500;

using Fields = QHash<QString, QString>;

struct TimingLines {
    QHash<QString, Fields> captureBySeq;
    QHash<qint64, Fields> encodingByPts;
    std::vector<Fields> encoded;
    std::vector<Fields> sent;
};

// The "frame timing" lines' fields (key=value) by stage.
TimingLines timingLines(const QString &output)
{
    static const QString marker = QStringLiteral("frame timing --- ");
    TimingLines lines;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0)
            continue;
        const QStringList words = line.mid(at + marker.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        Fields fields;
        for (const QString &word : words.mid(1)) {
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            if (equals > 0)
                fields.insert(word.left(equals), word.mid(equals + 1));
        }
        const QString &stage = words.front();
        if (stage == QStringLiteral("capture"))
            lines.captureBySeq.insert(fields.value(QStringLiteral("seq")), fields);
        else if (stage == QStringLiteral("encoding"))
            lines.encodingByPts.insert(fields.value(QStringLiteral("pts")).toLongLong(), fields);
        else if (stage == QStringLiteral("encoded"))
            lines.encoded.push_back(fields);
        else if (stage == QStringLiteral("sent"))
            lines.sent.push_back(fields);
    }
    return lines;
}

double number(const Fields &fields, const char *key)
{
    return fields.value(QLatin1String(key)).toDouble();
}

qint64 ptsOf(const Fields &fields)
{
    return fields.value(QStringLiteral("pts")).toLongLong();
}

// A time stamp in the 90 kHz RTP clock of video, as the payloader turns it into one (before its offset).
quint32 rtpTicks(const Fields &sent)
{
    return quint32(quint64(ptsOf(sent)) * 9 / 100000);
}

std::optional<double> timeOf(const Json &times, const char *key)
{
    const Json *value = times.is_object() && times.contains(key) ? &times.at(key) : nullptr;
    return value && value->is_number() ? std::optional(value->get<double>()) : std::nullopt;
}

// The offset most pairings agree on, when at least `least` do (a wrong pairing gives a different
// offset each time).
template <typename Offset>
std::optional<Offset> mostAgreed(const std::map<Offset, int> &votes, int least)
{
    const auto best = std::max_element(votes.begin(), votes.end(),
                                       [](const auto &left, const auto &right) { return left.second < right.second; });
    if (best == votes.end() || best->second < least)
        return std::nullopt;
    return best->first;
}

// The encoder's offset between the time stamps of what goes in and what comes out (x264 moves its
// output 1000 hours on): each frame out paired with the frames that went in shortly before.
std::optional<qint64> encoderOffset(const TimingLines &lines)
{
    std::map<qint64, int> votes;
    for (const Fields &encoded : lines.encoded) {
        const double encodedAt = number(encoded, "t");
        for (const Fields &encoding : lines.encodingByPts) {
            const double encodingAt = number(encoding, "t");
            if (encodingAt <= encodedAt && encodingAt >= encodedAt - kLongestInFlightMs)
                ++votes[ptsOf(encoded) - ptsOf(encoding)];
        }
    }
    return mostAgreed(votes, std::max<int>(2, int(lines.encoded.size()) / 4));
}

// The session's RTP offset: the one that most of the shown frames agree on with a frame sent shortly
// before they arrived.
std::optional<quint32> rtpOffset(const TimingLines &lines, const std::vector<SeenFlip> &seen)
{
    std::map<quint32, int> votes;
    for (const SeenFlip &flip : seen) {
        const auto received = timeOf(flip.times, "receivedAt");
        const auto rtp = timeOf(flip.times, "rtpTimestamp");
        if (!received || !rtp)
            continue;
        for (const Fields &sent : lines.sent) {
            const double sentAt = number(sent, "t");
            if (sentAt <= *received && sentAt >= *received - kLongestInFlightMs)
                ++votes[quint32(quint64(*rtp)) - rtpTicks(sent)];
        }
    }
    return mostAgreed(votes, std::max<int>(2, int(seen.size()) / 4));
}

using StageTimes = std::vector<std::pair<const char *, double>>;

// The stages before the encoder of the frame that went in as `encoding` and first showed `flip`: the X
// capture's, or on Wayland, where the capture logs none, the painting client's and the rest; nothing
// when they cannot be joined.
std::optional<StageTimes> stagesUpToEncoder(const TimingLines &lines, const Fields &encoding, const SeenFlip &flip)
{
    const double intoEncoder = number(encoding, "t");
    if (lines.captureBySeq.isEmpty()) {
        if (!flip.drawnAt)
            return std::nullopt;
        return StageTimes{{"drawn", *flip.drawnAt - flip.changedAt}, {"composited", intoEncoder - *flip.drawnAt}};
    }
    const Fields capture = lines.captureBySeq.value(encoding.value(QStringLiteral("seq")));
    if (capture.isEmpty())
        return std::nullopt;
    return StageTimes{{"changeSeen", number(capture, "changed") - flip.changedAt},
                      {"grabbed", number(capture, "grabbed") - number(capture, "changed")},
                      {"converted", number(capture, "t") - number(capture, "grabbed")},
                      {"queued", intoEncoder - number(capture, "t")}};
}

}  // namespace

FrameStages::FrameStages()
{
    for (const char *stage : kStages)
        m_samples.emplace_back(stage, std::vector<double>{});
}

void FrameStages::add(const char *stage, double ms)
{
    for (auto &[name, samples] : m_samples) {
        if (name == stage)
            samples.push_back(ms);
    }
}

void FrameStages::addViewerStages(const SeenFlip &flip)
{
    const auto received = timeOf(flip.times, "receivedAt");
    const auto decode = timeOf(flip.times, "decodeMs");
    const auto presented = timeOf(flip.times, "presentedAt");
    if (received && decode && presented)
        add("jitterBuffer", *presented - *received - *decode);
    if (decode)
        add("decode", *decode);
}

void FrameStages::addAgentSession(const QString &agentOutput, const std::vector<SeenFlip> &seen)
{
    const TimingLines lines = timingLines(agentOutput);
    const std::optional<quint32> offset = rtpOffset(lines, seen);
    const std::optional<qint64> encoderShift = encoderOffset(lines);
    if (!offset || !encoderShift)
        return;
    QHash<qint64, Fields> encodedByPts;
    for (const Fields &encoded : lines.encoded)
        encodedByPts.insert(ptsOf(encoded), encoded);
    for (const SeenFlip &flip : seen) {
        const auto rtp = timeOf(flip.times, "rtpTimestamp");
        if (!rtp)
            continue;
        const quint32 wanted = quint32(quint64(*rtp)) - *offset;
        const auto sent = std::find_if(lines.sent.begin(), lines.sent.end(), [&](const Fields &fields) {
            return std::abs(qint32(rtpTicks(fields) - wanted)) <= 1;  // the payloader rounds down
        });
        if (sent == lines.sent.end())
            continue;
        const qint64 pts = ptsOf(*sent);
        const Fields encoding = lines.encodingByPts.value(pts - *encoderShift);
        const Fields encoded = encodedByPts.value(pts);
        const std::optional<StageTimes> upToEncoder =
            encoding.isEmpty() ? std::nullopt : stagesUpToEncoder(lines, encoding, flip);
        if (!upToEncoder || encoded.isEmpty())
            continue;
        ++m_joined;
        for (const auto &[stage, ms] : *upToEncoder)
            add(stage, ms);
        add("encoded", number(encoded, "t") - number(encoding, "t"));
        add("sent", number(*sent, "t") - number(encoded, "t"));
        if (const auto received = timeOf(flip.times, "receivedAt"))
            add("network", *received - number(*sent, "t"));
        addViewerStages(flip);
    }
}

void FrameStages::addViewerOnly(const std::vector<SeenFlip> &seen)
{
    for (const SeenFlip &flip : seen) {
        const auto received = timeOf(flip.times, "receivedAt");
        if (!received)
            continue;
        ++m_joined;
        add("toReceived", *received - flip.changedAt);
        addViewerStages(flip);
    }
}

Json FrameStages::figures() const
{
    Json stages = Json::array();
    for (const auto &[name, samples] : m_samples) {
        if (samples.empty())
            continue;
        const Json summary = summarize(samples);
        stages.push_back(
            {{"stage", name}, {"count", summary["count"]}, {"p50", summary["p50"]}, {"p95", summary["p95"]}});
    }
    return Json{{"joined", m_joined}, {"stages", stages}};
}

}  // namespace zarvo::bench
