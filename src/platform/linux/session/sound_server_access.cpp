#include "sound_server_access.h"

#include "core/log.h"
#include "core/state_folder.h"
#include "platform/linux/user_files.h"

#include <QCoroFuture>
#include <QDir>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace zarvo {

namespace {

// PulseAudio's cookie is 256 bytes.
constexpr qint64 kLargestCookie = 4096;

// The copy of the cookie, readable by this process's user alone; empty when it cannot be written.
QString storeCookieCopy(const QByteArray &cookie)
{
    const QString folder = stateFolder();
    QDir().mkpath(folder);
    QSaveFile file(folder + QStringLiteral("/sound-cookie"));
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(cookie) != cookie.size() || !file.commit())
        return {};
    return file.fileName();
}

}  // namespace

QCoro::Task<> useSoundServerOf(std::optional<DesktopSession> session)
{
    if (!session || session->soundServer().isEmpty()) {
        qunsetenv("PULSE_SERVER");
        qunsetenv("PULSE_COOKIE");
        co_return;
    }
    // The values change only on the event loop, and glibc keeps old environment arrays alive, so a
    // streaming thread that reads them meanwhile sees the old or the new value.
    qputenv("PULSE_SERVER", session->soundServer().toLocal8Bit());
    qunsetenv("PULSE_COOKIE");
    const FileRead cookie =
        co_await QtConcurrent::run(readFileAsUser, uid_t(session->uid), session->soundCookieFile(), kLargestCookie);
    if (!cookie.bytes) {
        // PipeWire-Pulse has none.
        zarvoPrint(QStringLiteral("sound cookie"), cookie.error);
        co_return;
    }
    const QString copy = storeCookieCopy(*cookie.bytes);
    if (copy.isEmpty())
        zarvoPrint(QStringLiteral("sound cookie"), QStringLiteral("cannot keep a copy in ") + stateFolder());
    else
        qputenv("PULSE_COOKIE", QFile::encodeName(copy));
}

}  // namespace zarvo
