#include "small_filesystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace zarvo::test {

SmallFilesystem::SmallFilesystem(const QString &path, qint64 bytes, int reservedPercent, uint uid, uint gid)
    : m_path(path)
{
    const QString image = m_imageFolder.filePath(QStringLiteral("disk.ext4"));
    QFile file(image);
    if (!QDir().mkpath(path) || !file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
        m_problem = QStringLiteral("cannot make ") + path + QStringLiteral(" or its image");
        return;
    }
    file.close();
    // No journal: what the user may write is then nearly all that is not reserved.
    if (!run(QStringLiteral("mkfs.ext4"),
             {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-O"), QStringLiteral("^has_journal"),
              QStringLiteral("-m"), QString::number(reservedPercent), QStringLiteral("-E"),
              QStringLiteral("root_owner=%1:%2").arg(uid).arg(gid), image}) ||
        !run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop,nosuid,nodev"), image, path}))
        return;
    m_mounted = true;
    if (!QDir(path).rmdir(QStringLiteral("lost+found")))
        m_problem = QStringLiteral("cannot empty ") + path;
}

SmallFilesystem::~SmallFilesystem()
{
    // Detached: an agent may still hold the folder open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

qint64 SmallFilesystem::userRoom() const
{
    struct statvfs room {};
    if (statvfs(QFile::encodeName(m_path).constData(), &room) != 0)
        return -1;
    return qint64(room.f_bavail) * qint64(room.f_frsize);
}

bool SmallFilesystem::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    m_problem = program + QStringLiteral(" failed: ") + process.errorString() + QLatin1Char(' ') +
                QString::fromLocal8Bit(process.readAll());
    return false;
}

}  // namespace zarvo::test
