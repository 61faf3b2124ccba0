#pragma once

#include "core/json.h"
#include "core/lifetime_guard.h"
#include "core/unique_fd.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

class QSocketNotifier;

namespace zarvo::wayland {

// One end of the socket between the service and its session holder: a local sequenced-packet socket,
// so each packet is one whole JSON message, which may carry one file descriptor along. The pair is
// made by the service and one end handed to the holder when it starts, so no other process can reach
// either end. A packet that is not a JSON object, too long, or carries more than one descriptor
// closes the socket: the peer no longer speaks the protocol. Event loop only.
class HolderSocket : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        // A message arrived; `fd` is the descriptor it carried, if any.
        std::function<void(const Json &message, UniqueFd fd)> message;
        // The socket is closed: the peer went, broke the protocol, or stopped reading. Called once.
        std::function<void(const QString &why)> closed;
    };

    // Throws std::system_error when the system refuses.
    static std::pair<UniqueFd, UniqueFd> makePair();

    // `socket`: a connected sequenced-packet socket, which this object owns from now on.
    HolderSocket(UniqueFd socket, Handlers handlers);
    ~HolderSocket() override;

    // Sends a message, with a copy of `fd` when it is one; messages leave in order. False when the
    // socket is closed or the message too long.
    bool send(const Json &message, int fd = -1);
    bool isOpen() const { return m_socket.valid(); }
    // Closes without telling the handler.
    void close();

    static constexpr qsizetype kMaxPacket = qsizetype(64) * 1024;
    // Messages waiting for the peer to read before it counts as gone.
    static constexpr size_t kMaxBacklog = 1024;

private:
    struct Outgoing {
        std::string bytes;
        UniqueFd fd;
    };
    void onReadable();
    void onWritable();
    // False when the socket failed (and was closed).
    bool flush();
    void fail(const QString &why);

    UniqueFd m_socket;
    Handlers m_handlers;
    // Children of this object: close() may run inside their own signal, so they go later.
    QSocketNotifier *m_readable = nullptr;
    QSocketNotifier *m_writable = nullptr;
    std::deque<Outgoing> m_backlog;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo::wayland
