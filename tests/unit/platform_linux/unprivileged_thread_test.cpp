// File work for a user runs with the user's identity and none of root's capabilities.
#include "platform/linux/unprivileged_thread.h"
#include "throwaway_user.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/fsuid.h>

namespace zarvo {
namespace {

// The fields of this thread's /proc status line `name` ("CapEff", "Groups", ...).
QStringList threadStatus(const char *name)
{
    QFile status(QStringLiteral("/proc/thread-self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return QString::fromLatin1(line.mid(prefix.size()))
                .simplified()
                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return {};
}

constexpr uid_t kAnotherUid = 54321;

struct Seen {
    QStringList capabilities;
    QStringList groups;
    uid_t fsuid = 0;
    uid_t fsuidAfterAskingForAnother = 0;
};

Seen lookAround()
{
    Seen seen;
    for (const char *set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
        seen.capabilities += threadStatus(set);
    seen.groups = threadStatus("Groups");
    seen.fsuid = uid_t(setfsuid(uid_t(-1)));
    // Any identity but the thread's own needs CAP_SETUID.
    setfsuid(kAnotherUid);
    seen.fsuidAfterAskingForAnother = uid_t(setfsuid(uid_t(-1)));
    return seen;
}

const QStringList kNoCapabilities(4, QStringLiteral("0000000000000000"));

TEST(UnprivilegedThreadTest, TheWorkRunsAsTheUserWithNoCapabilityAndCannotTakeAnotherIdentity)
{
    const test::ThrowawayUser user;
    const QStringList ownCapabilities = threadStatus("CapEff");
    Seen seen;
    const auto problem = runWithoutPrivileges({user.name(), user.uid(), user.gid()}, [&] { seen = lookAround(); });
    ASSERT_FALSE(problem) << problem->toStdString();
    EXPECT_EQ(seen.capabilities, kNoCapabilities);
    EXPECT_EQ(seen.groups, QStringList{QString::number(user.gid())});
    EXPECT_EQ(seen.fsuid, user.uid());
    EXPECT_EQ(seen.fsuidAfterAskingForAnother, user.uid());
    // The calling thread is untouched.
    EXPECT_EQ(threadStatus("CapEff"), ownCapabilities);
    EXPECT_EQ(setfsuid(uid_t(-1)), 0);
}

TEST(UnprivilegedThreadTest, TheProcesssOwnAccountKeepsItsIdentityAndStillLosesTheCapabilities)
{
    Seen seen;
    EXPECT_FALSE(runWithoutPrivileges({QStringLiteral("root"), 0, 0, false}, [&] { seen = lookAround(); }));
    EXPECT_EQ(seen.capabilities, kNoCapabilities);
    EXPECT_EQ(seen.fsuid, 0u);
    EXPECT_EQ(seen.fsuidAfterAskingForAnother, 0u);
}

}  // namespace
}  // namespace zarvo
