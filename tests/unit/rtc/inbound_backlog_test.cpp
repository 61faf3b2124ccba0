#include "rtc/inbound_backlog.h"

#include <gtest/gtest.h>

namespace zarvo::rtc {
namespace {

using Added = InboundBacklog::Added;

DataChannelMessage text(const QByteArray &data)
{
    return {data, false};
}

TEST(InboundBacklogTest, TheLoopIsAskedOnceAndTakesInOrderInBatches)
{
    InboundBacklog backlog;
    EXPECT_EQ(backlog.add(text("0")), Added::First);
    for (int i = 1; i < 250; ++i)
        EXPECT_EQ(backlog.add(text(QByteArray::number(i))), Added::Queued);
    QByteArrayList taken;
    for (bool more : {true, true, false}) {
        const InboundBacklog::Taken batch = backlog.take(100);
        EXPECT_EQ(batch.more, more);
        for (const DataChannelMessage &message : batch.messages)
            taken.append(message.data);
    }
    ASSERT_EQ(taken.size(), 250);
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ(taken[i], QByteArray::number(i));
    // Emptied, it is idle: the next message asks the loop again.
    EXPECT_EQ(backlog.add(text("again")), Added::First);
}

TEST(InboundBacklogTest, PastEitherBoundItDropsWhatItHeldAndTakesNothingMore)
{
    const qsizetype largest = qsizetype{64} * 1024;
    const struct {
        const char *name;
        qsizetype fitting;  // messages that fit exactly
        qsizetype size;
    } cases[] = {
        {"by count", InboundBacklog::kBound.messages, 1},
        {"by size", InboundBacklog::kBound.bytes / largest, largest},
    };
    for (const auto &bound : cases) {
        SCOPED_TRACE(bound.name);
        InboundBacklog backlog;
        const QByteArray data(bound.size, 'x');
        for (qsizetype i = 0; i < bound.fitting; ++i)
            ASSERT_NE(backlog.add(text(data)), Added::Overflowed) << i;
        EXPECT_EQ(backlog.overflowedAt().messages, 0);
        EXPECT_EQ(backlog.add(text(data)), Added::Overflowed);
        EXPECT_EQ(backlog.overflowedAt().messages, bound.fitting + 1);
        EXPECT_EQ(backlog.overflowedAt().bytes, (bound.fitting + 1) * bound.size);
        EXPECT_TRUE(backlog.take(100).messages.empty());
        EXPECT_EQ(backlog.add(text("later")), Added::Dropped);
        EXPECT_TRUE(backlog.take(100).messages.empty());
    }
}

TEST(InboundBacklogTest, WhatTheLoopTookMakesRoomAgain)
{
    InboundBacklog backlog;
    for (qsizetype i = 0; i < InboundBacklog::kBound.messages; ++i)
        backlog.add(text("x"));
    EXPECT_EQ(backlog.take(1).messages.size(), 1u);
    EXPECT_EQ(backlog.add(text("x")), Added::Queued);
    EXPECT_EQ(backlog.add(text("x")), Added::Overflowed);
}

}  // namespace
}  // namespace zarvo::rtc
