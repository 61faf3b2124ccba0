#include "session_display.h"

#include "platform/native_error.h"
#include "session/desktop_session_tracker.h"

#include <QFile>

#include <X11/Xauth.h>

#include <cstdio>
#include <memory>

namespace zarvo {

namespace {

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

std::optional<XAuthCookie> readXAuthCookie(const QString &file, const QByteArray &display)
{
    const QByteArray number = displayNumber(display);
    std::unique_ptr<FILE, FileCloser> stream(std::fopen(QFile::encodeName(file).constData(), "rb"));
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
    SessionDisplayAddress address{session->display.toLocal8Bit(), std::nullopt};
    // A process on its own display finds its authority the usual way (XAUTHORITY, ~/.Xauthority).
    if (!tracker.followsLogind())
        co_return address;
    // Looked up at each connection: a session's processes publish their authority only once they run.
    const QString authority = findXAuthority(session->uid, session->display, session->home);
    if (!authority.isEmpty())
        address.cookie = readXAuthCookie(authority, address.name);
    co_return address;
}

}  // namespace zarvo
