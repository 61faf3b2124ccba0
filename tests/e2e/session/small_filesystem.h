#pragma once

#include <QString>

namespace zarvo::test {

// A tmpfs of `bytes` mounted over the folder `path` (made if missing) for one test, its root owned by
// `uid`:`gid`; unmounted with the object. Mounting needs root.
class SmallFilesystem {
public:
    SmallFilesystem(const QString &path, qint64 bytes, uint uid, uint gid);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem &) = delete;
    SmallFilesystem &operator=(const SmallFilesystem &) = delete;

    // Why the mount failed; empty when it is mounted.
    QString problem() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
};

}  // namespace zarvo::test
