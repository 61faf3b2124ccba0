#include "small_filesystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace zarvo::test {

SmallFilesystem::SmallFilesystem(const QString &path, qint64 bytes, uint uid, uint gid) : m_path(path)
{
    if (!QDir().mkpath(path)) {
        m_problem = QStringLiteral("cannot make ") + path;
        return;
    }
    const QByteArray options =
        QStringLiteral("size=%1,mode=0755,uid=%2,gid=%3").arg(bytes).arg(uid).arg(gid).toLatin1();
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
        m_problem = QStringLiteral("cannot mount a tmpfs on %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
}

SmallFilesystem::~SmallFilesystem()
{
    // Detached: an agent may still hold the folder open.
    if (m_problem.isEmpty())
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

}  // namespace zarvo::test
