#include "received_file_writer.h"

#include "user_files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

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

WriteOutcome writeReceivedFile(const DesktopUser &user, const QString &name, const QByteArray &bytes)
{
    WriteOutcome outcome;
    const UserFileIdentity identity(user.uid, user.gid, user.actAsUser);
    if (!identity.ok()) {
        outcome.error = QStringLiteral("cannot act as the session's user");
        return outcome;
    }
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

}  // namespace zarvo
