#include "received_file_writer.h"

#include "unprivileged_thread.h"
#include "user_files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <optional>

namespace zarvo {

namespace {

constexpr int kMostNumberedNames = 9999;

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Creates the first free one of name, "name (1)", "name (2)", ... in the folder; -1 and errno on failure.
int createFreeName(int folder, const QString &name, QString &chosen)
{
    for (int number = 0; number <= kMostNumberedNames; ++number) {
        chosen = number == 0 ? name : numberedFileName(name, number);
        const int fd = openat(folder, QFile::encodeName(chosen).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Why a file of `size` bytes may not go into the folder: it would leave less room than the floor for what
// the user may still write there. Nothing when it may, or when there is no floor: the kernel then stops
// a file that does not fit (a quota, which this room does not show, stops it in any case).
std::optional<QString> belowFloor(int folder, const QString &folderPath, qint64 size, const FreeSpaceFloor &floor)
{
    struct statvfs room {};
    if (fstatvfs(folder, &room) != 0)
        return systemError(QStringLiteral("cannot measure the free room of ") + folderPath);
    const qint64 total = qint64(room.f_blocks) * qint64(room.f_frsize);
    const qint64 available = qint64(room.f_bavail) * qint64(room.f_frsize);
    const qint64 least = floor.of(total);
    if (least == 0 || available - size >= least)
        return std::nullopt;
    return QStringLiteral("refusing a file of %1 bytes: %2 has %3 bytes free, and at least %4 must stay free")
        .arg(size)
        .arg(folderPath)
        .arg(available)
        .arg(least);
}

WriteOutcome writeIntoFolder(const DesktopUser &user, const QString &name, const QByteArray &bytes,
                             const FreeSpaceFloor &floor)
{
    WriteOutcome outcome;
    const QString folderPath = downloadFolder(user);
    const QByteArray encodedFolder = QFile::encodeName(folderPath);
    if (mkdir(encodedFolder.constData(), 0755) != 0 && errno != EEXIST) {
        outcome.error = systemError(QStringLiteral("cannot create ") + folderPath);
        return outcome;
    }
    const FileDescriptor folder(open(encodedFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        outcome.error = systemError(QStringLiteral("cannot open ") + folderPath);
        return outcome;
    }
    if (const auto problem = belowFloor(folder.get(), folderPath, bytes.size(), floor)) {
        outcome.error = *problem;
        return outcome;
    }
    QString chosen;
    FileDescriptor file(createFreeName(folder.get(), name, chosen));
    if (file.get() < 0) {
        outcome.error =
            systemError(QStringLiteral("cannot create a file for ") + name + QStringLiteral(" in ") + folderPath);
        return outcome;
    }
    if (!writeAll(file.get(), bytes) || !file.close()) {
        outcome.error = systemError(QStringLiteral("cannot write ") + folderPath + QLatin1Char('/') + chosen);
        unlinkat(folder.get(), QFile::encodeName(chosen).constData(), 0);
        return outcome;
    }
    outcome.bytes = bytes.size();
    outcome.path = folderPath + QLatin1Char('/') + chosen;
    return outcome;
}

}  // namespace

QString safeFileName(const QString &requested)
{
    const qsizetype cut = std::max(requested.lastIndexOf(QLatin1Char('/')), requested.lastIndexOf(QLatin1Char('\\')));
    QString name = requested.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return {};
    return name;
}

QString numberedFileName(const QString &name, int number)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    if (dot <= 0)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

WriteOutcome writeReceivedFile(const DesktopUser &user, const QString &name, const QByteArray &bytes,
                               const FreeSpaceFloor &floor)
{
    WriteOutcome outcome;
    const FileActor actor{user.name, user.uid, user.gid, user.actAsUser};
    if (const auto problem = runWithoutPrivileges(actor, [&] { outcome = writeIntoFolder(user, name, bytes, floor); }))
        outcome.error = *problem;
    return outcome;
}

}  // namespace zarvo
