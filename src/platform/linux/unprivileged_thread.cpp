#include "unprivileged_thread.h"

#include "user_files.h"

#include <grp.h>
#include <linux/capability.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace zarvo {

namespace {

constexpr int kGroupsAtFirst = 64;

std::optional<std::vector<gid_t>> groupsOf(const FileActor &actor)
{
    const QByteArray name = actor.name.toLocal8Bit();
    std::vector<gid_t> groups(kGroupsAtFirst);
    int count = kGroupsAtFirst;
    // On too small a list, getgrouplist answers -1 and how many there are.
    while (getgrouplist(name.constData(), actor.gid, groups.data(), &count) < 0) {
        if (size_t(count) <= groups.size())
            return std::nullopt;
        groups.resize(size_t(count));
    }
    groups.resize(size_t(count));
    return groups;
}

// The raw setgroups call changes this thread alone (glibc's wrapper changes every thread of the process);
// setfsuid, setfsgid and capset are per thread anyway.
bool takeIdentity(const FileActor &actor, const std::vector<gid_t> &groups)
{
    if (syscall(SYS_setgroups, groups.size(), groups.data()) != 0)
        return false;
    setfsgid(actor.gid);
    setfsuid(actor.uid);
    return uid_t(setfsuid(uid_t(-1))) == actor.uid && gid_t(setfsgid(gid_t(-1))) == actor.gid;
}

bool dropCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capset, &header, none) != 0)
        return false;
    __user_cap_data_struct left[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, left) != 0)
        return false;
    for (const __user_cap_data_struct &word : left) {
        if (word.effective != 0 || word.permitted != 0 || word.inheritable != 0)
            return false;
    }
    return true;
}

}  // namespace

std::optional<QString> runWithoutPrivileges(const FileActor &actor, const std::function<void()> &work)
{
    std::vector<gid_t> groups;
    if (actor.switchIdentity) {
        const auto found = groupsOf(actor);
        if (!found)
            return QStringLiteral("cannot list the groups of %1").arg(actor.name);
        groups = *found;
    }
    std::optional<QString> problem;
    std::thread worker([&] {
        if (actor.switchIdentity && !takeIdentity(actor, groups)) {
            problem = systemError(QStringLiteral("cannot act as %1").arg(actor.name));
            return;
        }
        if (!dropCapabilities()) {
            problem = systemError(QStringLiteral("cannot give up the capabilities for the work of %1").arg(actor.name));
            return;
        }
        work();
    });
    worker.join();
    return problem;
}

}  // namespace zarvo
