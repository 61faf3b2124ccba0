#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zarvo::test {

// A system account made for one test (useradd) and removed with the object (userdel), with a private
// home and a runtime folder (mode 0700, owned by it) in a temporary folder, like a desktop user's home
// and /run/user/UID. Names share a prefix; accounts that a crashed earlier run left behind are removed
// when the next one is made. Throws std::runtime_error when the account cannot be made.
class ThrowawayUser {
public:
    ThrowawayUser();
    ~ThrowawayUser();
    ThrowawayUser(const ThrowawayUser &) = delete;
    ThrowawayUser &operator=(const ThrowawayUser &) = delete;

    static constexpr const char *kNamePrefix = "zarvotest";

    QString name() const { return m_name; }
    uint uid() const { return m_uid; }
    uint gid() const { return m_gid; }
    QString home() const;
    QString runtimeDir() const;

    // Gives `path` and everything below it to this user.
    void takeOwnership(const QString &path) const;

private:
    void makeFolders();

    QTemporaryDir m_base;
    QString m_name;
    uint m_uid = 0;
    uint m_gid = 0;
    int m_claim = -1;  // the locked claim file that marks the account as in use
};

}  // namespace zarvo::test
