#include "gst_live_objects.h"

#include "wait.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>

namespace zarvo::test {

namespace {

using namespace std::chrono_literals;

constexpr auto kListingTimeout = 10s;
constexpr qint64 kStillMs = 1000;

}  // namespace

GstLiveObjects::GstLiveObjects() : m_logPath(m_folder.filePath(QStringLiteral("gst-tracer.log"))) {}

QProcessEnvironment GstLiveObjects::environment() const
{
    QProcessEnvironment variables;
    variables.insert(QStringLiteral("GST_TRACERS"), QStringLiteral("leaks(filters=GstElement)"));
    variables.insert(QStringLiteral("GST_LEAKS_TRACER_SIG"), QStringLiteral("1"));
    variables.insert(QStringLiteral("GST_DEBUG"), QStringLiteral("GST_TRACER:7"));
    variables.insert(QStringLiteral("GST_DEBUG_FILE"), m_logPath);
    variables.insert(QStringLiteral("GST_DEBUG_NO_COLOR"), QStringLiteral("1"));
    return variables;
}

std::optional<int> GstLiveObjects::elementsIn(qint64 pid)
{
    // The tracer writes the listing in one go from the process's main loop; nothing marks its end.
    const qint64 offset = QFile(m_logPath).size();
    ::kill(pid_t(pid), SIGUSR1);
    qint64 size = offset;
    QElapsedTimer still;
    still.start();
    const bool settled = waitUntil(
        [&] {
            if (const qint64 now = QFile(m_logPath).size(); now != size) {
                size = now;
                still.restart();
            }
            return still.elapsed() >= kStillMs;
        },
        kListingTimeout);
    if (!settled)
        return std::nullopt;
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(offset))
        return std::nullopt;
    return int(log.readAll().count(" object-alive, "));
}

}  // namespace zarvo::test
