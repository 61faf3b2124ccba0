#include "session_holder.h"

#include "core/async.h"
#include "core/log.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zarvo::wayland {

namespace {

// A new client connection to PipeWire's socket; the error text when there is none.
UniqueFd connectPipeWire(const QString &path, QString &error)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path)) {
        error = QStringLiteral("no usable PipeWire socket path");
        return {};
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid() ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        error = QStringLiteral("cannot connect to PipeWire at %1: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    return socket;
}

}  // namespace

SessionHolder::SessionHolder(UniqueFd channel, QDBusConnection bus, QString pipewireSocket)
    : m_pipewireSocket(std::move(pipewireSocket)), m_bus(bus), m_desktop(std::move(bus)),
      m_socket(std::move(channel),
               {.message = [this](const Json &message, UniqueFd fd) { onRequest(message, std::move(fd)); },
                .closed = [this](const QString &) { finish(0); }})
{
    connect(&m_desktop, &MutterRemoteDesktop::closed, this, [this] {
        m_socket.send(encodeEvent(SessionEnded{QStringLiteral("the compositor ended the remote-desktop session")}));
        finish(0);
    });
}

SessionHolder::~SessionHolder() = default;

void SessionHolder::start()
{
    detach(open());
}

QCoro::Task<> SessionHolder::open()
{
    const auto alive = m_lifetime.token();
    QString failure;
    try {
        const SessionDescription session = co_await m_desktop.open();
        if (!alive)
            co_return;
        m_clipboard = std::make_unique<MutterClipboard>(m_bus, m_desktop.sessionPath());
        for (const MonitorStream &stream : session.streams)
            zarvoPrint(QStringLiteral("remote desktop: monitor %1 is PipeWire node %2")
                           .arg(stream.connector)
                           .arg(stream.node));
        m_socket.send(encodeEvent(SessionReady{session}));
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!alive)
        co_return;
    zarvoPrint(QStringLiteral("remote desktop: the session did not start"), failure);
    m_socket.send(encodeEvent(SessionEnded{failure}));
    finish(1);
}

void SessionHolder::onRequest(const Json &message, UniqueFd fd)
{
    try {
        const HolderRequest request = decodeRequest(message);
        if (std::holds_alternative<PipeWireRemoteRequest>(request))
            sendPipeWireRemote();
        else if (std::holds_alternative<StillPictureRequest>(request))
            detach(sendStillPicture());
        else if (std::holds_alternative<StillPictureDone>(request))
            m_still.reset();
        else if (const auto *text = std::get_if<ClipboardText>(&request))
            offerClipboard(*text, fd);
        else
            m_desktop.inject(request);
    } catch (const ProtocolError &error) {
        // One bad request is dropped; the session goes on.
        zarvoPrint(QStringLiteral("remote desktop: request refused"), QString::fromUtf8(error.what()));
    }
}

void SessionHolder::sendPipeWireRemote()
{
    QString error;
    const UniqueFd pipewire = connectPipeWire(m_pipewireSocket, error);
    m_socket.send(encodeEvent(PipeWireRemoteReply{error}), pipewire.get());
}

QCoro::Task<> SessionHolder::sendStillPicture()
{
    const auto alive = m_lifetime.token();
    // One at a time: a new request ends the one before.
    m_still = std::make_unique<MutterScreenCast>(m_bus);
    MutterScreenCast *cast = m_still.get();
    const quint64 asked = ++m_stillsAsked;
    const auto current = [&] { return alive && m_stillsAsked == asked && m_still; };
    m_stillLimit = Clock::instance().callAfter(kStillPictureLimit, [this] { m_still.reset(); });
    StillPictureReply reply;
    try {
        const QStringList connectors = co_await shownConnectors(m_bus);
        if (current())
            co_await cast->record(connectors, QString());
        if (current())
            co_await cast->start();
        if (current())
            reply.streams = co_await cast->streams();
    } catch (const std::exception &error) {
        reply.error = QString::fromUtf8(error.what());
    }
    if (!alive)
        co_return;
    if (!current())
        reply = {{}, QStringLiteral("the still picture was given up")};
    UniqueFd pipewire;
    if (reply.error.isEmpty())
        pipewire = connectPipeWire(m_pipewireSocket, reply.error);
    if (!reply.error.isEmpty()) {
        reply.streams.clear();
        m_still.reset();
    }
    m_socket.send(encodeEvent(reply), pipewire.get());
}

void SessionHolder::offerClipboard(const ClipboardText &text, const UniqueFd &fd)
{
    // The text comes in a file of exactly the announced size.
    struct stat info {};
    if (!m_clipboard || !fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size != text.bytes) {
        zarvoPrint(QStringLiteral("remote desktop: clipboard text refused"));
        return;
    }
    QByteArray bytes(qsizetype(text.bytes), Qt::Uninitialized);
    qsizetype read = 0;
    while (read < bytes.size()) {
        const ssize_t count = ::pread(fd.get(), bytes.data() + read, size_t(bytes.size() - read), read);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            zarvoPrint(QStringLiteral("remote desktop: clipboard text unreadable"));
            return;
        }
        read += count;
    }
    m_clipboard->offer(std::move(bytes));
}

void SessionHolder::finish(int exitCode)
{
    if (m_finished)
        return;
    m_finished = true;
    m_still.reset();
    m_desktop.stop();
    emit finished(exitCode);
}

QString sessionPipeWireSocket()
{
    QString folder = qEnvironmentVariable("PIPEWIRE_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString name = qEnvironmentVariable("PIPEWIRE_REMOTE", QStringLiteral("pipewire-0"));
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

}  // namespace zarvo::wayland
