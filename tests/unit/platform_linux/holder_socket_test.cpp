// The socket between the service and the session holder: whole messages in order, a descriptor passed
// along, and a peer that breaks the protocol or goes is a closed socket, with no descriptor leaked.
#include "platform/linux/wayland/holder_socket.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::wayland {
namespace {

struct Received {
    QList<Json> messages;
    std::vector<UniqueFd> fds;
    QString closed;
};

std::unique_ptr<HolderSocket> receiving(UniqueFd end, Received &into)
{
    return std::make_unique<HolderSocket>(
        std::move(end), HolderSocket::Handlers{.message =
                                                   [&into](const Json &message, UniqueFd fd) {
                                                       into.messages.append(message);
                                                       into.fds.push_back(std::move(fd));
                                                   },
                                               .closed = [&into](const QString &why) { into.closed = why; }});
}

ino_t inodeOf(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

TEST(HolderSocketTest, MessagesArriveWholeAndInOrderWithTheirDescriptor)
{
    auto [one, other] = HolderSocket::makePair();
    Received got;
    HolderSocket sender(std::move(one), {.message = [](const Json &, UniqueFd) {}, .closed = {}});
    const auto receiver = receiving(std::move(other), got);

    const UniqueFd file(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    for (int index = 0; index < 200; ++index)
        ASSERT_TRUE(sender.send({{"type", "n"}, {"n", index}}, index == 7 ? file.get() : -1));
    ASSERT_TRUE(test::waitUntil([&] { return got.messages.size() == 200; }));
    for (int index = 0; index < 200; ++index) {
        EXPECT_EQ(got.messages[index]["n"], index);
        EXPECT_EQ(got.fds[size_t(index)].valid(), index == 7);
    }
    // The same file, through a descriptor of the receiver's own, closed on exec.
    EXPECT_EQ(inodeOf(got.fds[7].get()), inodeOf(file.get()));
    EXPECT_EQ(::fcntl(got.fds[7].get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    // A message too long for one packet is not sent at all.
    EXPECT_FALSE(sender.send({{"type", std::string(HolderSocket::kMaxPacket, 'x')}}));
    EXPECT_TRUE(got.closed.isEmpty());
}

TEST(HolderSocketTest, APeerThatBreaksTheProtocolOrGoesClosesTheSocket)
{
    const auto rawSend = [](int socket, const std::string &bytes, int fds) {
        iovec part{const_cast<char *>(bytes.data()), bytes.size()};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
        if (fds > 0) {
            header.msg_control = control;
            header.msg_controllen = CMSG_SPACE(size_t(fds) * sizeof(int));
            cmsghdr *rights = CMSG_FIRSTHDR(&header);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            rights->cmsg_len = CMSG_LEN(size_t(fds) * sizeof(int));
            const int descriptors[2] = {STDIN_FILENO, STDIN_FILENO};
            std::memcpy(CMSG_DATA(rights), descriptors, size_t(fds) * sizeof(int));
        }
        ::sendmsg(socket, &header, MSG_NOSIGNAL);
    };
    struct Case {
        const char *name;
        std::string bytes;
        int fds;
    };
    const Case cases[] = {
        {"not JSON", "{not json", 0},
        {"not an object", "[1,2]", 0},
        {"too long", std::string(HolderSocket::kMaxPacket + 1, ' '), 0},
        {"two descriptors", R"({"type":"x"})", 2},
    };
    for (const Case &item : cases) {
        auto [one, other] = HolderSocket::makePair();
        Received got;
        const auto receiver = receiving(std::move(other), got);
        rawSend(one.get(), R"({"type":"first"})", 0);
        rawSend(one.get(), item.bytes, item.fds);
        EXPECT_TRUE(test::waitUntil([&] { return !got.closed.isEmpty(); })) << item.name;
        EXPECT_EQ(got.messages.size(), 1) << item.name;
        EXPECT_FALSE(receiver->isOpen()) << item.name;
    }

    auto [one, other] = HolderSocket::makePair();
    Received got;
    const auto receiver = receiving(std::move(other), got);
    one.reset();
    EXPECT_TRUE(test::waitUntil([&] { return got.closed == "the peer closed the socket"; }))
        << got.closed.toStdString();
    EXPECT_FALSE(receiver->send({{"type", "late"}}));
}

}  // namespace
}  // namespace zarvo::wayland
