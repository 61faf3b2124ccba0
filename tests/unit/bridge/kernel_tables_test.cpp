// Reading what the kernel says about processes and sockets.
#include "bridge/process_identity.h"
#include "bridge/socket_table.h"

#include <QCoreApplication>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <unistd.h>

namespace zarvo {
namespace {

TEST(KernelTables, TheStartTimeIsReadPastAnyCommandName)
{
    const QByteArray rest = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 4242 20 21";
    struct Case {
        QByteArray line;
        std::optional<quint64> startTime;
    };
    const QList<Case> cases{
        {"77 (zarvodesk)" + rest, 4242},
        {"77 (a ) b (c))" + rest, 4242},
        {"77 (x)) S 1 2 3", std::nullopt},
        {"no parenthesis" + rest, std::nullopt},
        {"77 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 -1", std::nullopt},
    };
    for (const Case &item : cases)
        EXPECT_EQ(startTimeInStatLine(item.line), item.startTime) << item.line.toStdString();
}

TEST(KernelTables, ThisProcessIsNamedWithItsSocketsAndChildren)
{
    const auto self = identifyProcess(QCoreApplication::applicationPid());
    ASSERT_TRUE(self);
    EXPECT_TRUE(isRunning(*self));
    EXPECT_FALSE(isRunning({self->pid, self->startTime + 1}));
    EXPECT_FALSE(identifyProcess(0));
    EXPECT_EQ(bootId().size(), 36);

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(2000) && server.waitForNewConnection(2000));
    QTcpSocket *accepted = server.nextPendingConnection();
    const auto owner =
        findPeerSocket(accepted->localAddress(), accepted->localPort(), accepted->peerAddress(), accepted->peerPort());
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->uid, ::geteuid());
    EXPECT_TRUE(holdsSocket(self->pid, owner->inode));
    EXPECT_FALSE(holdsSocket(self->pid, owner->inode + 1000000));
    EXPECT_FALSE(findPeerSocket(accepted->localAddress(), accepted->localPort(), accepted->peerAddress(),
                                quint16(accepted->peerPort() + 1)));
    EXPECT_TRUE(childrenOf(self->pid).isEmpty());
}

TEST(KernelTables, TableAddressesAndLines)
{
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    EXPECT_EQ(socketTableAddress(QHostAddress("127.0.0.1"), 8080), littleEndian ? "0100007F:1F90" : "7F000001:1F90");
    EXPECT_EQ(socketTableAddress(QHostAddress("::1"), 47531),
              littleEndian ? "00000000000000000000000001000000:B9AB" : "00000000000000000000000000000001:B9AB");

    const QByteArray line = "   3: 0100007F:B6F4 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001"
                            "        0 123456 1 0000000000000000 20 4 30 10 -1\n";
    const auto owner = ownerInTableLine(line, "0100007F:B6F4", "0100007F:1F90");
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->uid, 1001u);
    EXPECT_EQ(owner->inode, 123456u);
    EXPECT_FALSE(ownerInTableLine(line, "0100007F:1F90", "0100007F:B6F4"));  // the other end of it
    EXPECT_FALSE(ownerInTableLine("  sl  local_address rem_address   st", "0100007F:B6F4", "0100007F:1F90"));
}

}  // namespace
}  // namespace zarvo
