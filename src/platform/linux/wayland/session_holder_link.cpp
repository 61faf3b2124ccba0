#include "session_holder_link.h"

#include "core/async.h"
#include "core/log.h"
#include "platform/linux/session_environment.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::wayland {

namespace {

// What a PipeWire connection is: a connected local stream socket. Anything else from the holder is
// refused before a capture uses it.
bool isLocalStreamSocket(int fd)
{
    struct stat info {};
    int type = 0;
    int domain = 0;
    socklen_t length = sizeof(int);
    return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode) &&
           ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM &&
           ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0 && domain == AF_UNIX;
}

}  // namespace

SessionHolderLink::SessionHolderLink(DesktopSession session, QString program)
    : m_desktop(std::move(session)), m_program(std::move(program))
{
}

SessionHolderLink::~SessionHolderLink()
{
    // The holder ends its session and exits when its socket closes; nobody hears of it any more.
    m_socket.reset();
    if (m_holder)
        disconnect(m_holder.get(), nullptr, this, nullptr);
    if (m_holder && !m_holder->waitForFinished(int(std::chrono::milliseconds(kEndGrace).count()))) {
        m_holder->kill();
        m_holder->waitForFinished(1000);
    }
}

QCoro::Task<SessionDescription> SessionHolderLink::open()
{
    if (m_holder)
        throw HolderError("the session holder was started already");
    auto [serviceEnd, holderEnd] = HolderSocket::makePair();
    m_socket = std::make_unique<HolderSocket>(
        std::move(serviceEnd),
        HolderSocket::Handlers{
            .message = [this](const Json &message, UniqueFd fd) { onMessage(message, std::move(fd)); },
            .closed =
                [this](const QString &why) { endWith(QStringLiteral("the session holder went away (%1)").arg(why)); }});
    startHolder(std::move(holderEnd));
    const auto alive = m_lifetime.token();
    try {
        co_await withTimeLimit(waitForReady(), kOpenLimit, QStringLiteral("the session holder"));
    } catch (const TimeLimitExceeded &error) {
        endWith(QString::fromUtf8(error.what()));
    }
    if (!alive)
        throw HolderError("the session holder's link is gone");
    if (!m_session)
        throw HolderError(m_endReason.toStdString());
    co_return SessionDescription(*m_session);
}

void SessionHolderLink::startHolder(UniqueFd holderEnd)
{
    const QStringList holderArguments{QString::fromLatin1("--waylandSessionHolder=%1").arg(kChannelDescriptor)};
    m_holder = std::make_unique<QProcess>();
    if (::geteuid() == m_desktop.uid) {
        m_holder->setProgram(m_program);
        m_holder->setArguments(holderArguments);
    } else {
        // As for the UI: the environment reaches the holder through runuser, never on a command line.
        m_holder->setProgram(QStringLiteral("runuser"));
        m_holder->setArguments(QStringList{QStringLiteral("-u"), m_desktop.user, QStringLiteral("--"), m_program} +
                               holderArguments);
    }
    m_holder->setProcessEnvironment(sessionEnvironment(m_desktop, {}, {}));
    m_holder->setStandardInputFile(QProcess::nullDevice());
    m_holder->setProcessChannelMode(QProcess::ForwardedChannels);
    const int inherited = holderEnd.get();
    // Between fork and exec: only async-signal-safe calls. dup2 leaves the copy open across exec.
    m_holder->setChildProcessModifier([inherited] {
        if (inherited == kChannelDescriptor ? ::fcntl(inherited, F_SETFD, 0) != 0
                                            : ::dup2(inherited, kChannelDescriptor) != kChannelDescriptor)
            ::_exit(127);
    });
    connect(m_holder.get(), &QProcess::finished, this,
            [this](int code) { endWith(QStringLiteral("the session holder ended (exit code %1)").arg(code)); });
    connect(m_holder.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            endWith(QStringLiteral("the session holder did not start: ") + m_holder->errorString());
    });
    m_holder->start();
}

QCoro::Task<> SessionHolderLink::waitForReady()
{
    const auto alive = m_lifetime.token();
    while (alive && !m_session && !m_ended)
        co_await NextWake(m_changed);
}

QCoro::Task<std::shared_ptr<SessionHolderLink::PendingRemote>> SessionHolderLink::ask(const HolderRequest &request,
                                                                                      PendingQueue &queue)
{
    if (m_ended || !m_session)
        throw HolderError("no Wayland session is open");
    auto pending = std::make_shared<PendingRemote>();
    queue.push_back(pending);
    m_socket->send(encodeRequest(request));
    try {
        co_await withTimeLimit(waitForRemote(pending), kReplyLimit, QStringLiteral("the session holder"));
    } catch (const TimeLimitExceeded &error) {
        throw HolderError(error.what());
    }
    if (!pending->fd.valid())
        throw HolderError(pending->error.toStdString());
    co_return pending;
}

QCoro::Task<UniqueFd> SessionHolderLink::openPipeWireRemote()
{
    const std::shared_ptr<PendingRemote> answered = co_await ask(PipeWireRemoteRequest{}, m_pendingRemotes);
    co_return std::move(answered->fd);
}

QCoro::Task<SessionHolderLink::StillPicture> SessionHolderLink::openStillPicture()
{
    const std::shared_ptr<PendingRemote> answered = co_await ask(StillPictureRequest{}, m_pendingStills);
    co_return StillPicture{std::move(answered->fd), answered->streams};
}

void SessionHolderLink::endStillPicture()
{
    if (m_session && !m_ended)
        m_socket->send(encodeRequest(StillPictureDone{}));
}

QCoro::Task<> SessionHolderLink::waitForRemote(std::shared_ptr<PendingRemote> pending)
{
    while (!pending->done)
        co_await NextWake(pending->answered);
}

bool SessionHolderLink::send(const HolderRequest &request)
{
    // Only input: the other requests carry or expect a descriptor and have calls of their own.
    if (std::holds_alternative<PipeWireRemoteRequest>(request) || std::holds_alternative<ClipboardText>(request) ||
        std::holds_alternative<StillPictureRequest>(request) || std::holds_alternative<StillPictureDone>(request))
        return false;
    return m_session && !m_ended && m_socket->send(encodeRequest(request));
}

bool SessionHolderLink::offerClipboardText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > kMaxClipboardBytes)
        throw HolderError(QStringLiteral("the text is too large for the clipboard (%1 bytes, at most %2)")
                              .arg(bytes.size())
                              .arg(kMaxClipboardBytes)
                              .toStdString());
    // A sealed file rather than the message itself: the text may be far longer than a packet.
    UniqueFd file(::memfd_create("zarvo-clipboard", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    qsizetype written = 0;
    while (file.valid() && written < bytes.size()) {
        const ssize_t count = ::write(file.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += count;
    }
    if (!file.valid() || written != bytes.size() ||
        ::fcntl(file.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        throw HolderError("the clipboard text could not be handed over");
    return m_session && !m_ended && m_socket->send(encodeRequest(ClipboardText{bytes.size()}), file.get());
}

void SessionHolderLink::onMessage(const Json &message, UniqueFd fd)
{
    HolderEvent event;
    try {
        event = decodeEvent(message);
    } catch (const ProtocolError &error) {
        endWith(QStringLiteral("the session holder broke the protocol: ") + QString::fromUtf8(error.what()));
        return;
    }
    if (const auto *ready = std::get_if<SessionReady>(&event)) {
        if (m_session) {
            endWith(QStringLiteral("the session holder broke the protocol: a second ready"));
            return;
        }
        m_session = ready->session;
        emit m_changed.fired();
    } else if (const auto *ended = std::get_if<SessionEnded>(&event)) {
        endWith(ended->reason);
    } else if (const auto *remote = std::get_if<PipeWireRemoteReply>(&event)) {
        if (!answer(m_pendingRemotes, std::move(fd), {}, remote->error))
            endWith(QStringLiteral("the session holder broke the protocol: an answer nobody asked for"));
    } else {
        auto &still = std::get<StillPictureReply>(event);
        if (!answer(m_pendingStills, std::move(fd), std::move(still.streams), still.error))
            endWith(QStringLiteral("the session holder broke the protocol: an answer nobody asked for"));
    }
}

bool SessionHolderLink::answer(PendingQueue &queue, UniqueFd fd, QList<MonitorStream> streams, const QString &error)
{
    if (queue.empty())
        return false;
    const std::shared_ptr<PendingRemote> pending = queue.front();
    queue.pop_front();
    if (fd.valid() && isLocalStreamSocket(fd.get()) && (error.isEmpty())) {
        pending->fd = std::move(fd);
        pending->streams = std::move(streams);
    } else {
        pending->error = error.isEmpty() ? QStringLiteral("the session holder sent no PipeWire connection") : error;
    }
    pending->done = true;
    emit pending->answered.fired();
    return true;
}

void SessionHolderLink::endWith(const QString &reason)
{
    if (m_ended)
        return;
    m_ended = true;
    m_endReason = reason;
    insertLog(QStringLiteral("Wayland session: ") + reason, {.file = true});
    if (m_socket)
        m_socket->close();
    for (PendingQueue *queue : {&m_pendingRemotes, &m_pendingStills}) {
        for (const auto &pending : std::exchange(*queue, {})) {
            pending->error = reason;
            pending->done = true;
            emit pending->answered.fired();
        }
    }
    emit m_changed.fired();
    if (m_session)
        emit ended(reason);
}

}  // namespace zarvo::wayland
