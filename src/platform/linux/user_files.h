#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace zarvo {

// A file descriptor closed with the object.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now and answers whether the data reached the file system without error.
    bool close();

private:
    int m_fd;
};

// This thread's file-system identity as a user's for the life of the object (Linux keeps it per
// thread; the kernel drops root's file capabilities with it), so that root reaches only what the user
// could. Inactive when `active` is false.
class UserFileIdentity {
public:
    UserFileIdentity(uid_t uid, gid_t gid, bool active = true);
    ~UserFileIdentity();
    UserFileIdentity(const UserFileIdentity &) = delete;
    UserFileIdentity &operator=(const UserFileIdentity &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_active;
    bool m_ok = true;
    uid_t m_previousUid = 0;
    gid_t m_previousGid = 0;
};

struct FileRead {
    std::optional<QByteArray> bytes;  // none when refused
    QString error;
};

// The contents of a regular file of at most `limit` bytes. A FIFO, a device, a directory or a larger
// file is refused at once, without blocking.
FileRead readRegularFile(const QString &path, qint64 limit);

// The same with the file-system identity of the user `uid`: a file the user names (an X authority, a
// sound cookie) is read with the user's rights, never root's. Blocking: run it on a worker.
FileRead readFileAsUser(uid_t uid, const QString &path, qint64 limit);

// "what: <the system's message for errno>"
QString systemError(const QString &what);

}  // namespace zarvo
