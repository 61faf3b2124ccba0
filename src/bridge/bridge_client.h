#pragma once

#include "client_frame_handler.h"
#include "core/clock.h"

#include <QObject>
#include <QString>

#include <memory>

class QWebSocket;

namespace zarvo {

// The UI process's end of the bridge. It connects once when asked and, whenever the connection is
// down, tries again every 2 seconds (a new connection each time, one at a time) until a budget of
// attempts is spent; every successful connection refills the budget. A connection counts only once
// the server has proved that it holds the key of the secret this UI was launched with, and this UI has
// proved it in turn (bridge_handshake.h); a server that cannot is refused and logged. The secret
// itself never leaves the process.
class BridgeClient : public QObject {
    Q_OBJECT
public:
    // `injectsScroll` answers whether this process injects the forwarded mouse wheel (never when unset).
    explicit BridgeClient(QString secret, InjectsScroll injectsScroll = {}, QObject *parent = nullptr);
    ~BridgeClient() override;

    // The installed client (main installs one; tests install their own).
    static BridgeClient &instance();
    static void setInstance(BridgeClient *client);

    // Connects to ws://localhost:<port>. Only in the UI process, and only the first call does anything.
    void webSocketClientConnect(int port);
    // Hands one already encoded frame to the connection, if there is one.
    void webSocketClientSend(const QString &text);

    bool connected() const { return m_connected; }
    int retryBudget() const { return m_budget; }
    bool retrying() const { return bool(m_retryTimer); }

    static constexpr int kRetryBudget = 200;

private:
    enum class Attempt { Opening, Proving, Open, Ended };
    struct SocketDeleter {
        void operator()(QWebSocket *socket) const;
    };

    void openConnection();
    void challenge();
    void onFrame(const QString &frame);
    void refuseServer(const QString &detail);
    void onReady();
    void onError();
    void onDone();
    void endAttempt(bool errorReported);
    void markDown();
    void startRetryRoutine();
    void retryTick();

    QByteArray m_key;
    QByteArray m_nonce;  // this attempt's challenge
    InjectsScroll m_injectsScroll;
    int m_port = -1;
    bool m_started = false;
    bool m_connected = false;
    int m_budget = kRetryBudget;
    Attempt m_attempt = Attempt::Ended;
    std::unique_ptr<QWebSocket, SocketDeleter> m_socket;
    Timer m_retryTimer;
};

void webSocketClientConnect(int port);
void webSocketClientSend(const QString &text);

}  // namespace zarvo
