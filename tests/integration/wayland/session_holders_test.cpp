// The service's holders of Wayland desktop sessions: one per desktop session, shared by every viewer,
// gone after the last viewer and when the desktop session ends, and a compositor without the
// interfaces refused with its reason, each time it is asked.
#include "platform/linux/wayland/session_holders.h"
#include "served_session.h"
#include "user_daemon.h"
#include "user_process.h"
#include "user_wayland_desktop.h"
#include "wait.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using wayland::HolderShare;

class SessionHoldersTest : public testing::Test {
protected:
    bool screenCastGone() const
    {
        return test::waitUntil([&] { return desktop.screenCastNodes() == 0; });
    }

    test::UserWaylandDesktop desktop;
    const DesktopSession session = servedSession(desktop.loginSession("c7"), desktop.user().home());
    wayland::SessionHolders holders{ZARVO_AGENT_EXECUTABLE};
};

QCoro::Task<std::pair<std::unique_ptr<HolderShare>, std::unique_ptr<HolderShare>>>
twoViewersAtOnce(wayland::SessionHolders &holders, DesktopSession session)
{
    // Both asked before either is answered.
    auto first = holders.share(session);
    auto second = holders.share(session);
    auto firstShare = co_await std::move(first);
    co_return std::pair{std::move(firstShare), co_await std::move(second)};
}

TEST_F(SessionHoldersTest, EveryViewerSharesOneHolderThatGoesAfterTheLast)
{
    auto [first, second] = test::run(twoViewersAtOnce(holders, session));
    ASSERT_TRUE(first->link() && second->link());
    EXPECT_EQ(first->link(), second->link());
    ASSERT_TRUE(first->link()->session());
    EXPECT_EQ(first->link()->session()->streams.size(), 1);
    EXPECT_EQ(desktop.screenCastNodes(), 1) << "not one compositor session for both viewers";

    first.reset();
    test::pumpEvents(std::chrono::milliseconds(200));
    EXPECT_TRUE(holders.running(session.id));
    EXPECT_EQ(desktop.screenCastNodes(), 1) << "the first viewer took the session along";

    second.reset();
    EXPECT_FALSE(holders.running(session.id));
    EXPECT_TRUE(screenCastGone()) << "the compositor's session outlived the last viewer";

    // The next viewer starts a holder again.
    const std::unique_ptr<HolderShare> next = test::run(holders.share(session));
    ASSERT_TRUE(next->link());
    EXPECT_EQ(desktop.screenCastNodes(), 1);
}

TEST_F(SessionHoldersTest, TheHolderGoesWhenTheDesktopSessionEnds)
{
    const std::unique_ptr<HolderShare> viewer = test::run(holders.share(session));
    ASSERT_TRUE(viewer->link());
    holders.endSession(session.id);
    EXPECT_EQ(viewer->link(), nullptr);
    EXPECT_FALSE(holders.running(session.id));
    EXPECT_TRUE(screenCastGone()) << "the compositor's session outlived the desktop session";
}

TEST_F(SessionHoldersTest, ACompositorThatEndsItsSessionTakesTheHolderAlong)
{
    const std::unique_ptr<HolderShare> viewer = test::run(holders.share(session));
    desktop.killCompositor();
    EXPECT_TRUE(test::waitUntil([&] { return !viewer->link(); })) << "the ended holder was kept";
    EXPECT_FALSE(holders.running(session.id));
}

TEST(SessionHoldersRefusalTest, ACompositorWithoutTheInterfacesIsRefusedEachTimeWithItsReason)
{
    // A Wayland login of another desktop: the user's session bus, no mutter on it.
    const test::ThrowawayUser user;
    const QString address = "unix:path=" + user.runtimeDir() + "/bus";
    test::UserDaemon bus(user, test::loginEnvironment(user), "dbus-daemon",
                         {"--session", "--nofork", "--nopidfile", "--address=" + address});
    ASSERT_TRUE(bus.waitReady([&] { return QFileInfo::exists(user.runtimeDir() + "/bus"); }))
        << bus.log().toStdString();
    const DesktopSession session{.id = "c8",
                                 .user = user.name(),
                                 .uid = user.uid(),
                                 .home = user.home(),
                                 .display = {},
                                 .type = "wayland",
                                 .runtimePath = user.runtimeDir(),
                                 .remote = false};
    wayland::SessionHolders holders(ZARVO_AGENT_EXECUTABLE);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            test::run(holders.share(session));
            FAIL() << "the session opened";
        } catch (const wayland::HolderError &error) {
            EXPECT_STREQ(error.what(), "the compositor does not offer org.gnome.Mutter.RemoteDesktop (only GNOME's "
                                       "mutter does)");
        }
        EXPECT_FALSE(holders.running(session.id));
    }
}

}  // namespace
}  // namespace zarvo
