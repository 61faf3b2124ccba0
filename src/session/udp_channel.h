#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "core/lifetime_guard.h"
#include "core/thinned_count.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkDatagram;
class QUdpSocket;

namespace zarvo {

class Controller;

// The service process's UDP side channel to the API host (port 4300 unless the deployment names
// another): it announces the device every 2 s while a screen wall runs, carries "udp" screen-wall
// pictures, and hands each datagram of the server to the command dispatcher (which takes only the
// screen wall's commands from it: a source address is easy to forge). A datagram from any other
// address or port is dropped and counted, never read. Datagrams hold one JSON text with one byte
// per character.
//
// Threading: event loop only; the server's name is looked up on Qt's resolver thread.
class UdpChannel {
public:
    // Binds the socket; tests put in one that fails.
    using Binder = std::function<bool(QUdpSocket &socket)>;
    // Gets the text of each datagram from the server.
    using MessageHandler = std::function<void(const QString &text)>;

    static constexpr std::chrono::seconds kRebindDelay{1};
    static constexpr std::chrono::seconds kAnnouncementPeriod{2};
    // Larger datagrams are dropped unread: no command comes near it.
    static constexpr qint64 kMaxDatagramBytes = qint64{16} * 1024;

    UdpChannel(Controller &store, MessageHandler onMessage, Binder binder = {});
    ~UdpChannel();
    UdpChannel(const UdpChannel &) = delete;
    UdpChannel &operator=(const UdpChannel &) = delete;

    // Looks the server up, binds the socket and starts the announcement, without waiting.
    void start();

    // Resolves the server into the store's `udpIp`; a failed lookup is tried again later (1 s, then
    // twice as long each time, at most a minute).
    QCoro::Task<> handleGetUdpIp();
    // Binds a socket on any local address and a port the system chooses, then announces the device.
    // A failure binds again 1 s later.
    void handleConnectUdp();
    // Drops the socket and binds again 1 s later.
    void handleReconnectUdp();
    // Sends {type, data: the JSON text of `data`} to the server. Nothing is sent while the server's
    // address is unknown or no socket is bound; a datagram too large for the socket is dropped and traced.
    void updSocketSend(const QString &type, const Json &data);

    // One datagram as it came off the socket; `size` is its whole length (the data may be cut short).
    // Only the server's are read, each handed to the message handler.
    void receiveDatagram(const QNetworkDatagram &datagram, qint64 size);

    // The socket's local port, 0 when unbound.
    quint16 localPort() const;
    qint64 droppedDatagrams() const { return m_droppedDatagrams.count(); }

private:
    void readDatagrams();
    // The socket was closed or the system took it away: it is replaced 1 s later.
    void onSocketClosed();
    bool fromServer(const QNetworkDatagram &datagram) const;
    void dropForeign(const QNetworkDatagram &datagram);
    void announce();
    void closeSocket();

    Controller &m_store;
    MessageHandler m_onMessage;
    Binder m_binder;
    std::unique_ptr<QUdpSocket> m_udpSocket;
    bool m_udpConnecting = false;
    bool m_udpIpResolving = false;
    std::chrono::seconds m_lookupRetryDelay{1};
    ThinnedCount m_droppedDatagrams;
    Timer m_rebindTimer;
    Timer m_expiredRebindTimer;  // the one whose call is running: not destroyed inside it
    Timer m_lookupRetryTimer;
    Timer m_expiredLookupTimer;
    Timer m_announcementTimer;
    // Receiver of the socket's signals and of calls put off to the next turn; goes with the channel.
    QObject m_receiver;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo
