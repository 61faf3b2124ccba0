#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "socket_io_client.h"

#include <QString>

#include <functional>
#include <memory>

namespace zarvo {

class Controller;

// The signalling connection of the service process: one Socket.IO socket for the whole process,
// which joins this device's room, sends enveloped messages, keeps the store's socketId and
// socketStatus current and comes back one second after every loss, for as long as it takes.
class WsClass {
public:
    using Socket = std::shared_ptr<socketio::SocketIoClient>;
    using SocketCallback = std::function<void(const Socket &socket)>;

    static constexpr const char *kPath = "/rtc";
    static constexpr std::chrono::milliseconds kConnectTimeout{10000};
    static constexpr std::chrono::milliseconds kReconnectDelay{1000};

    // Chooses the URL and starts connecting, unless the process already has a socket. onConnect runs
    // on every connection made, onClose on every loss (never on close()).
    WsClass(SocketCallback onConnect, SocketCallback onClose);
    // Drop an instance only after close(): a socket it opened stops calling it back.
    ~WsClass();
    WsClass(const WsClass &) = delete;
    WsClass &operator=(const WsClass &) = delete;

    void connect();
    void reconnect();
    void sendJoin();
    // Emits {request_id, socket_id, time, data} as the one argument of event `type`.
    void send(const QString &type, const QString &requestId, const Json &data);
    // Ends the connection for good: no callback, no reconnection.
    void close();

    const QString &wss() const { return m_wss; }

    // The process-wide socket (none before the first attempt and after close()).
    static Socket socket();
    static bool isConnecting();

private:
    void listen(const Socket &socket);
    void handleConnect(const Json &data);
    void handleLoss(const QString &title, const QString &reason);

    Controller &m_store;
    SocketCallback m_onConnect;
    SocketCallback m_onClose;
    QString m_wss;
    Timer m_reconnectTimer;
    std::weak_ptr<socketio::SocketIoClient> m_opened;  // the socket whose listeners call this instance
};

}  // namespace zarvo
