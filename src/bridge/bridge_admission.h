#pragma once

#include "bridge_secrets.h"
#include "core/clock.h"

#include <QObject>
#include <QPointer>
#include <QWebSocketServer>

#include <map>

class QTcpSocket;
class QWebSocket;

namespace zarvo {

// Lets a new connection onto the bridge, or refuses it, before it may send a single message:
// - the kernel must name its peer as a UI process this service launched, run by the user of the
//   desktop session it was launched into (checked the moment the connection is accepted);
// - its upgrade request must not come from a browser page (an Origin header);
// - the server proves that it holds the key of that UI's launch secret, then the client proves it
//   (bridge_handshake.h).
// Each launched process has at most kSlotsPerPeer connections in admission at a time, and only
// launched processes get one at all, so no peer can keep the UI out by holding connections open. A
// connection has 10 seconds to be admitted. Event loop only.
class BridgeAdmission : public QObject {
    Q_OBJECT
public:
    explicit BridgeAdmission(BridgeSecrets &secrets, QObject *parent = nullptr);
    ~BridgeAdmission() override;

    // Takes a connection just accepted; it is refused, dropped or handed on through admitted().
    void take(QTcpSocket *socket);

    static constexpr int kSlotsPerPeer = 2;

signals:
    // A connection that passed, already out of this object's hands: the receiver owns it. `uid` is the
    // user its process runs as (the user of the desktop session it was launched into).
    void admitted(QWebSocket *socket, uint uid);

private:
    struct Candidate {
        BridgeGrant grant;
        QPointer<QTcpSocket> tcp;     // until the WebSocket handshake
        bool handedOver = false;      // the handshake's server has the connection
        QPointer<QWebSocket> socket;  // after the handshake
        QByteArray clientNonce;
        QByteArray serverNonce;
        Timer deadline;
    };

    int slotsHeldBy(const ProcessIdentity &process) const;
    void inspect(const QString &peer);
    void takeUpgraded();
    void onFrame(const QString &peer, const QString &frame);
    void answerChallenge(Candidate &candidate, const QString &frame);
    void checkClientProof(const QString &peer, const QString &frame);
    void refuseHttp(const QString &peer, const QByteArray &status, const QString &reason);
    void refuse(const QString &peer, const QString &reason);
    // By value: the call may come from a timer that goes with the candidate.
    void drop(QString peer);

    BridgeSecrets &m_secrets;
    QWebSocketServer m_handshake;
    std::map<QString, Candidate> m_candidates;  // by the peer's address and port
};

}  // namespace zarvo
