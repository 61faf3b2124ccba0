#include "holder_socket.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <system_error>
#include <utility>
#include <vector>

namespace zarvo::wayland {

namespace {

bool sendPacket(int socket, const std::string &bytes, int fd)
{
    iovec part{const_cast<char *>(bytes.data()), bytes.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        cmsghdr *rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &fd, sizeof(int));
    }
    return ::sendmsg(socket, &header, MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(bytes.size());
}

}  // namespace

std::pair<UniqueFd, UniqueFd> HolderSocket::makePair()
{
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

HolderSocket::HolderSocket(UniqueFd socket, Handlers handlers)
    : m_socket(std::move(socket)), m_handlers(std::move(handlers))
{
    const int flags = ::fcntl(m_socket.get(), F_GETFL);
    ::fcntl(m_socket.get(), F_SETFL, flags | O_NONBLOCK);
    m_readable = new QSocketNotifier(m_socket.get(), QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &HolderSocket::onReadable);
    m_writable = new QSocketNotifier(m_socket.get(), QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &HolderSocket::onWritable);
}

HolderSocket::~HolderSocket()
{
    close();
}

bool HolderSocket::send(const Json &message, int fd)
{
    if (!isOpen())
        return false;
    std::string bytes = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (qsizetype(bytes.size()) > kMaxPacket)
        return false;
    if (m_backlog.size() >= kMaxBacklog) {
        fail(QStringLiteral("the peer stopped reading"));
        return false;
    }
    UniqueFd copy(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 3) : -1);
    if (fd >= 0 && !copy.valid())
        return false;
    m_backlog.push_back({std::move(bytes), std::move(copy)});
    return flush();
}

void HolderSocket::close()
{
    for (QSocketNotifier **notifier : {&m_readable, &m_writable}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            std::exchange(*notifier, nullptr)->deleteLater();
        }
    }
    m_backlog.clear();
    m_socket.reset();
}

bool HolderSocket::flush()
{
    while (!m_backlog.empty()) {
        const Outgoing &next = m_backlog.front();
        if (!sendPacket(m_socket.get(), next.bytes, next.fd.get())) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_writable->setEnabled(true);
                return true;
            }
            fail(QStringLiteral("sending failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        m_backlog.pop_front();
    }
    m_writable->setEnabled(false);
    return true;
}

void HolderSocket::onWritable()
{
    flush();
}

void HolderSocket::onReadable()
{
    const auto alive = m_lifetime.token();
    std::vector<char> buffer(kMaxPacket);
    while (alive && isOpen()) {
        iovec part{buffer.data(), buffer.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        const ssize_t length = ::recvmsg(m_socket.get(), &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Descriptors are taken before anything else, so that none leaks whatever the packet is.
        UniqueFd fd;
        int carried = 0;
        for (cmsghdr *item = CMSG_FIRSTHDR(&header); length >= 0 && item; item = CMSG_NXTHDR(&header, item)) {
            if (item->cmsg_level != SOL_SOCKET || item->cmsg_type != SCM_RIGHTS)
                continue;
            const size_t count = (item->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t index = 0; index < count; ++index) {
                int received = -1;
                std::memcpy(&received, CMSG_DATA(item) + index * sizeof(int), sizeof(int));
                if (carried++ == 0)
                    fd.reset(received);
                else
                    ::close(received);
            }
        }
        if (length < 0) {
            fail(QStringLiteral("receiving failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        if (length == 0) {
            fail(QStringLiteral("the peer closed the socket"));
            return;
        }
        if ((header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || carried > 1) {
            fail(QStringLiteral("the peer sent a packet too long or with too many descriptors"));
            return;
        }
        const Json message = parseJsonOrDiscard(std::string(buffer.data(), size_t(length)));
        if (!message.is_object()) {
            fail(QStringLiteral("the peer sent a packet that is not a JSON object"));
            return;
        }
        m_handlers.message(message, std::move(fd));
    }
}

void HolderSocket::fail(const QString &why)
{
    if (!isOpen())
        return;
    close();
    if (m_handlers.closed)
        m_handlers.closed(why);
}

}  // namespace zarvo::wayland
