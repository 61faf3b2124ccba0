#pragma once

#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace zarvo {

// Whom a piece of file work runs as.
struct FileActor {
    QString name;  // the account, for its supplementary groups
    uid_t uid = 0;
    gid_t gid = 0;
    // False for the process's own account: the thread keeps its identity and only gives up capabilities.
    bool switchIdentity = true;
};

// Runs `work` on a thread of its own that takes the actor's file-system identity and groups and then gives
// up every capability, and waits for it. The kernel then holds the work to the user's permissions, disk
// quota and the file system's reserve, as it holds any process of that user: root's CAP_SYS_RESOURCE
// would let it past both. Linux keeps these identities and capabilities per thread and a thread cannot
// take capabilities back, so the thread ends with the work. Answers why the thread could not become the
// actor (and `work` did not run), nothing when it ran. Blocking: call it from a worker.
std::optional<QString> runWithoutPrivileges(const FileActor &actor, const std::function<void()> &work);

}  // namespace zarvo
