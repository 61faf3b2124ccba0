#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace zarvo::test {

// GStreamer's leaks tracer in another process: the environment that turns it on (elements tracked; SIGUSR1 logs the
// live ones into a file), and the count of live elements read back from that log.
class GstLiveObjects {
public:
    GstLiveObjects();

    // The variables to give the process.
    QProcessEnvironment environment() const;
    // The elements alive in `pid` now: the listing it logs, once the log has held still for a second
    // (an idle process lists nothing at all). Nothing when the log kept growing past the time-out.
    std::optional<int> elementsIn(qint64 pid);

private:
    QTemporaryDir m_folder;
    QString m_logPath;
};

}  // namespace zarvo::test
