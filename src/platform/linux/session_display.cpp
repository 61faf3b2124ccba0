#include "session_display.h"

#include "graphical_session.h"
#include "platform/native_error.h"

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
    const QByteArray ownDisplay = qgetenv("DISPLAY");
    if (!ownDisplay.isEmpty())
        co_return SessionDisplayAddress{ownDisplay, std::nullopt};
    const auto session = co_await findActiveGraphicalSession();
    if (!session)
        throw NativeError(QStringLiteral("no active local X11 session to work on"));
    SessionDisplayAddress address{session->display.toLocal8Bit(), std::nullopt};
    if (!session->xauthority.isEmpty())
        address.cookie = readXAuthCookie(session->xauthority, address.name);
    co_return address;
}

}  // namespace zarvo
