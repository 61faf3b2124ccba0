#pragma once

#include "core/json.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>

namespace zarvo::test {

// A Node.js script run for a test that writes one JSON ready line on stdout when it serves and
// stops when its stdin closes. Stopped (killed if need be) with the object.
class NodeService {
public:
    NodeService();
    ~NodeService();
    NodeService(const NodeService &) = delete;
    NodeService &operator=(const NodeService &) = delete;

    // Runs `node script arguments...` and answers its ready line; throws std::runtime_error with the
    // script's error output when it ends or stays silent instead.
    Json start(const QString &script, const QStringList &arguments,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Closes stdin and waits for the exit; kills the process when it does not go within 5 s.
    void stop();
    // Ends the process at once (SIGKILL), as a crash would: nothing is closed in order.
    void kill();
    // Freezes and thaws the process (SIGSTOP, SIGCONT): its connections stay open but silent.
    void pause();
    void resume();

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    const Json &ready() const { return m_ready; }
    // Everything the script wrote on stderr so far.
    QString log();

private:
    QProcess m_process;
    QString m_log;
    Json m_ready;
    bool m_paused = false;
};

}  // namespace zarvo::test
