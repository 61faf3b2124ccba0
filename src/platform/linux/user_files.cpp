#include "user_files.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileDescriptor::close()
{
    return ::close(std::exchange(m_fd, -1)) == 0;
}

UserFileIdentity::UserFileIdentity(uid_t uid, gid_t gid, bool active) : m_active(active)
{
    if (!m_active)
        return;
    m_previousGid = gid_t(setfsgid(gid));
    m_previousUid = uid_t(setfsuid(uid));
    m_ok = uid_t(setfsuid(uid_t(-1))) == uid && gid_t(setfsgid(gid_t(-1))) == gid;
}

UserFileIdentity::~UserFileIdentity()
{
    if (!m_active)
        return;
    setfsuid(m_previousUid);
    setfsgid(m_previousGid);
}

QString systemError(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

FileRead readRegularFile(const QString &path, qint64 limit)
{
    FileRead result;
    const FileDescriptor file(open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        result.error = systemError(QStringLiteral("cannot open ") + path);
        return result;
    }
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = path + QStringLiteral(" is not a regular file");
        return result;
    }
    if (info.st_size > limit) {
        result.error = path + QStringLiteral(" is larger than %1 bytes").arg(limit);
        return result;
    }
    // Read one byte past the limit: a file that grew since fstat is refused too.
    QByteArray bytes(limit + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result.error = systemError(QStringLiteral("cannot read ") + path);
            return result;
        }
        if (count == 0)
            break;
        filled += count;
    }
    if (filled > limit) {
        result.error = path + QStringLiteral(" is larger than %1 bytes").arg(limit);
        return result;
    }
    bytes.truncate(filled);
    result.bytes = std::move(bytes);
    return result;
}

FileRead readFileAsUser(uid_t uid, const QString &path, qint64 limit)
{
    passwd entry{};
    passwd *account = nullptr;
    char buffer[4096];
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &account) != 0 || !account)
        return {std::nullopt, QStringLiteral("uid %1 has no account entry").arg(uid)};
    const UserFileIdentity identity(uid, account->pw_gid, geteuid() == 0 && uid != 0);
    if (!identity.ok())
        return {std::nullopt, QStringLiteral("cannot act as uid %1 to read %2").arg(uid).arg(path)};
    return readRegularFile(path, limit);
}

}  // namespace zarvo
