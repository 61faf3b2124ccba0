#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "core/lifetime_guard.h"
#include "packet_codec.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

class QWebSocket;

namespace zarvo::socketio {

// One Socket.IO connection to the default namespace over the WebSocket transport (Engine.IO 4). It
// answers the server's pings and takes a ping that does not come in time as a loss. It never
// reconnects by itself: after a loss or a failed attempt it stays closed. Frames it cannot read are
// logged and dropped.
class SocketIoClient {
public:
    struct Options {
        QUrl url;  // see socketIoUrl()
        std::chrono::milliseconds connectTimeout{10000};
        QList<QSslCertificate> extraCaCertificates;  // trusted for wss besides the system's roots
    };
    using ConnectListener = std::function<void(const Json &data)>;
    using CloseListener = std::function<void(const QString &reason)>;
    using EventListener = std::function<void(const Json &arguments)>;
    using AnyListener = std::function<void(const QString &event, const Json &arguments)>;

    explicit SocketIoClient(Options options);
    ~SocketIoClient();
    SocketIoClient(const SocketIoClient &) = delete;
    SocketIoClient &operator=(const SocketIoClient &) = delete;

    // Starts the one connection attempt; its outcome arrives through the listeners.
    void open();
    // Leaves the namespace and closes the connection for good. No listener hears of it.
    void disconnect();

    bool connected() const { return m_state == State::Connected; }
    // The namespace's socket id while connected, else "".
    const QString &id() const { return m_id; }

    // Emits an event whose arguments are a JSON array, without asking for an acknowledgement. Before
    // the connection is made the event waits for it; once closed, it is dropped.
    void emitEvent(const QString &event, const Json &arguments);

    // The data is the server's connect packet ({"sid": ...}).
    void onConnect(ConnectListener listener) { m_onConnect = std::move(listener); }
    // A loss after the connection was made: "transport close", "transport error", "ping timeout",
    // "io server disconnect".
    void onDisconnect(CloseListener listener) { m_onDisconnect = std::move(listener); }
    // An attempt that did not connect: refused, TLS, time-out, or the server's refusal.
    void onError(CloseListener listener) { m_onError = std::move(listener); }
    void on(const QString &event, EventListener listener);
    // Hears every event, before the listeners of its name.
    void onAny(AnyListener listener) { m_anyListeners.push_back(std::move(listener)); }
    void removeAllListeners();

private:
    enum class State { Idle, Opening, Joining, Connected, Closed };

    void handleFrame(const QString &frame);
    void handleEnginePacket(const EnginePacket &packet);
    void handleSocketPacket(const SocketPacket &packet);
    void dispatchEvent(const QString &event, const Json &arguments);
    void handleSocketGone(const QString &why);
    void armPingWatchdog();
    void send(const QString &frame);
    // Closes after a loss (connected) or a failure (not yet); the matching listener hears the reason.
    void finish(const QString &reason);
    void closeQuietly();
    void dropFrame(const QString &frame, const QString &why);

    Options m_options;
    QWebSocket *m_socket;  // deleted later: it may be inside one of its own signals when we go
    State m_state = State::Idle;
    QString m_id;
    std::chrono::milliseconds m_pingDeadline{0};
    Timer m_connectTimer;
    Timer m_pingWatchdog;
    QStringList m_pending;  // frames emitted before the connection was made

    ConnectListener m_onConnect;
    CloseListener m_onDisconnect;
    CloseListener m_onError;
    std::map<QString, std::vector<EventListener>> m_eventListeners;
    std::vector<AnyListener> m_anyListeners;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo::socketio
