#include "mutter_clipboard.h"

#include "core/async.h"
#include "core/log.h"
#include "core/unique_fd.h"
#include "session_call.h"

#include <QCoroDBusPendingCall>
#include <QCoroFuture>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QtConcurrent>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zarvo::wayland {

namespace {

constexpr char kRemoteDesktop[] = "org.gnome.Mutter.RemoteDesktop";
constexpr char kSession[] = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr int kCallTimeoutMs = 5000;

// What applications ask for when they paste text, on Wayland and through Xwayland.
QStringList textTypes()
{
    return {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain"), QStringLiteral("UTF8_STRING"),
            QStringLiteral("STRING"), QStringLiteral("TEXT")};
}

// Writes all of `bytes` to the blocking pipe `fd`; false when the reader went or stalled.
bool writeAll(int fd, const QByteArray &bytes, std::chrono::milliseconds stall)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        pollfd ready{fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, int(stall.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0 || (ready.revents & (POLLERR | POLLHUP)) != 0)
            return false;
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count < 0)
            return false;
        written += count;
    }
    return true;
}

}  // namespace

MutterClipboard::MutterClipboard(QDBusConnection bus, QString sessionPath)
    : m_bus(std::move(bus)), m_sessionPath(std::move(sessionPath))
{
}

MutterClipboard::~MutterClipboard() = default;

void MutterClipboard::offer(QByteArray text)
{
    m_text = std::move(text);
    if (!m_enabled) {
        m_enabled = true;
        m_bus.connect(QString::fromLatin1(kRemoteDesktop), m_sessionPath, QString::fromLatin1(kSession),
                      QStringLiteral("SelectionTransfer"), this, SLOT(onTransfer(QDBusMessage)));
        call(QStringLiteral("EnableClipboard"), {QVariantMap{}});
    }
    // Each offer takes the selection again: something in the session may have taken it since.
    call(QStringLiteral("SetSelection"), {QVariantMap{{QStringLiteral("mime-types"), textTypes()}}});
}

void MutterClipboard::onTransfer(const QDBusMessage &signal)
{
    detach(answer(signal.arguments().value(1).toUInt()));
}

QCoro::Task<> MutterClipboard::answer(uint serial)
{
    const auto alive = m_lifetime.token();
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(kRemoteDesktop), m_sessionPath,
                                       QString::fromLatin1(kSession), QStringLiteral("SelectionWrite"));
    message.setArguments({serial});
    const QDBusMessage reply = co_await m_bus.asyncCall(message, kCallTimeoutMs);
    if (!alive)
        co_return;
    const auto pipe = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
    UniqueFd fd(pipe.isValid() ? ::fcntl(pipe.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1);
    bool written = false;
    if (fd.valid()) {
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
        written = co_await QtConcurrent::run(
            [descriptor = std::move(fd), text = m_text] { return writeAll(descriptor.get(), text, kStalledReader); });
        if (!alive)
            co_return;
    } else {
        zarvoPrint(QStringLiteral("remote desktop: clipboard transfer refused"), reply.errorMessage());
    }
    call(QStringLiteral("SelectionWriteDone"), {serial, written});
}

void MutterClipboard::call(const QString &method, const QVariantList &arguments)
{
    callSession(m_bus, m_sessionPath, method, arguments, this);
}

}  // namespace zarvo::wayland
