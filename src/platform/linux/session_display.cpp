#include "session_display.h"

#include "core/log.h"
#include "platform/native_error.h"
#include "session/desktop_session_tracker.h"
#include "user_files.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <X11/Xauth.h>

#include <cstdio>
#include <memory>

namespace zarvo {

namespace {

// A real one holds a few entries of some dozens of bytes.
constexpr qint64 kLargestXAuthority = qint64{64} * 1024;

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};

struct XauthCloser {
    void operator()(Xauth *entry) const { XauDisposeAuth(entry); }
};

// ":1.0" -> "1"
QByteArray displayNumber(const QByteArray &display)
{
    const qsizetype colon = display.lastIndexOf(':');
    const QByteArray rest = colon < 0 ? QByteArray() : display.mid(colon + 1);
    const qsizetype dot = rest.indexOf('.');
    return dot < 0 ? rest : rest.left(dot);
}

}  // namespace

std::optional<XAuthCookie> xauthCookieFrom(const QByteArray &contents, const QByteArray &display)
{
    const QByteArray number = displayNumber(display);
    QByteArray buffer = contents;
    std::unique_ptr<FILE, FileCloser> stream(buffer.isEmpty() ? nullptr
                                                              : fmemopen(buffer.data(), size_t(buffer.size()), "rb"));
    if (!stream || number.isEmpty())
        return std::nullopt;
    while (std::unique_ptr<Xauth, XauthCloser> entry{XauReadAuth(stream.get())}) {
        const QByteArray entryNumber(entry->number, entry->number_length);
        const QByteArray name(entry->name, entry->name_length);
        const bool localEntry = entry->family == FamilyLocal || entry->family == FamilyWild;
        if (localEntry && entryNumber == number && name == "MIT-MAGIC-COOKIE-1")
            return XAuthCookie{name, QByteArray(entry->data, entry->data_length)};
    }
    return std::nullopt;
}

QCoro::Task<SessionDisplayAddress> findSessionDisplay()
{
    DesktopSessionTracker &tracker = DesktopSessionTracker::instance();
    const auto session = co_await tracker.current();
    if (!session)
        throw NativeError(noDesktopSessionReason());
    if (!session->servable())
        throw NativeError(session->unservableReason());
    if (session->display.isEmpty())
        throw NativeError(QStringLiteral("the served session (%1) has no X display").arg(session->type));
    SessionDisplayAddress address{session->display.toLocal8Bit(), std::nullopt};
    // A process on its own display finds its authority the usual way (XAUTHORITY, ~/.Xauthority).
    if (!tracker.followsLogind())
        co_return address;
    // Looked up at each connection: a session's processes publish their authority only once they run.
    // The user names the file, so it is read with the user's rights and never trusted to be a plain file.
    const QString authority = findXAuthority(session->uid, session->display, session->home);
    if (authority.isEmpty())
        co_return address;
    const FileRead read =
        co_await QtConcurrent::run(readFileAsUser, uid_t(session->uid), authority, kLargestXAuthority);
    if (read.bytes)
        address.cookie = xauthCookieFrom(*read.bytes, address.name);
    else
        zarvoPrint(QStringLiteral("X authority"), read.error);
    co_return address;
}

}  // namespace zarvo
