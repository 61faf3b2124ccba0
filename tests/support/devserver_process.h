#pragma once

#include "core/json.h"
#include "node_service.h"

#include <QString>
#include <QTemporaryDir>

namespace zarvo::test {

// The local service (devserver/) for one test, with a private data directory that outlives restarts,
// and its admin hooks.
class DevserverProcess {
public:
    DevserverProcess() = default;

    // Starts on free ports; with `apiPort`, the API and signalling listen there (to come back on the
    // same address after stop()) and the other listeners on free ports. `extraArguments` are added
    // to the command line (e.g. "--turn").
    void start(quint16 apiPort = 0, const QStringList &extraArguments = {});
    void stop() { m_node.stop(); }
    // Killed as a crash ends it; its TURN server goes with it.
    void kill() { m_node.kill(); }
    bool running() const { return m_node.running(); }
    NodeService &process() { return m_node; }

    // The ready line's members: "ws://127.0.0.1:PORT", "http://127.0.0.1:PORT", the API port.
    QString signallingUrl() const;
    QString apiUrl() const;
    quint16 apiPort() const;
    // Where the stored pictures are served ("127.0.0.1:PORT", HTTPS), and the CA its certificate is from.
    QString cdnHost() const;
    QString caFile() const;
    quint16 udpPort() const;
    QString dataDir() const { return m_dataDir.path(); }
    // What it serves with (signingSecret, payloadKey, turnUsername, turnPassword), from its data directory.
    Json secrets() const;
    QString log() { return m_node.log(); }

    // GET /admin: the `data` of the admin view.
    Json adminView();
    // POST /admin/<hook>: the answer's envelope {code, data, msg}.
    Json adminPost(const QString &hook, const Json &body);
    // Registers a device; throws when the service refuses.
    void createAccount(const QString &deviceCode, const QString &password);

private:
    Json request(const QString &method, const QString &path, const Json &body);

    QTemporaryDir m_dataDir;
    NodeService m_node;
};

}  // namespace zarvo::test
