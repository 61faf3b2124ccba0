#include "signalling/signal_msg_type.h"

#include <QSet>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(SignalMsgType, HoldsEveryNameOnceInTableOrder)
{
    const QStringList &names = SignalMsgType::all();
    ASSERT_EQ(names.size(), 47);
    EXPECT_EQ(names.first(), QStringLiteral("nativeWebRtcOffer"));
    EXPECT_EQ(names.indexOf(QStringLiteral("join")), 17);
    EXPECT_EQ(names.indexOf(QStringLiteral("screenwallSetimg")), 35);
    EXPECT_EQ(names.last(), QStringLiteral("phoneScreenRecordSocketIdResult"));
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // Each name stands for its own text.
    EXPECT_EQ(SignalMsgType::screenwallSetimg, QStringLiteral("screenwallSetimg"));
    EXPECT_EQ(SignalMsgType::message, QStringLiteral("message"));
}

}  // namespace
}  // namespace zarvo
