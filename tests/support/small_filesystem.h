#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zarvo::test {

// An ext4 file system of `bytes` in an image file, loop-mounted over the folder `path` (made if
// missing) for one test, its root owned by `uid`:`gid` and empty, `reservedPercent` of it kept for
// root: a user's writes stop at the reserve, which only CAP_SYS_RESOURCE passes. Unmounted with the
// object (the loop device goes with the mount). Mounting needs root.
class SmallFilesystem {
public:
    SmallFilesystem(const QString &path, qint64 bytes, int reservedPercent, uint uid, uint gid);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem &) = delete;
    SmallFilesystem &operator=(const SmallFilesystem &) = delete;

    // Why it is not mounted; empty when it is.
    QString problem() const { return m_problem; }
    // What a user may still write there, past which only root's reserve is left.
    qint64 userRoom() const;

private:
    bool run(const QString &program, const QStringList &arguments);

    QString m_path;
    QTemporaryDir m_imageFolder;
    QString m_problem;
    bool m_mounted = false;
};

}  // namespace zarvo::test
