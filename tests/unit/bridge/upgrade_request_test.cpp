#include "bridge/upgrade_request.h"

#include <QList>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

QByteArray request(const QByteArray &extraHeaders)
{
    return "GET / HTTP/1.1\r\nHost: localhost:4000\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
           extraHeaders + "\r\n";
}

UpgradeVerdict judge(const QByteArray &received)
{
    return inspectUpgradeRequest(received, [](QByteArrayView secret) { return secret == "right"; });
}

TEST(UpgradeRequest, Verdicts)
{
    struct Case {
        QByteArray received;
        UpgradeVerdict verdict;
        const char *what;
    };
    const QList<Case> cases{
        {request("Authorization: Bearer right\r\n"), UpgradeVerdict::Accept, "the right secret"},
        {request("authorization:   bearer right  \r\n"), UpgradeVerdict::Accept, "names and scheme in any case"},
        {request(""), UpgradeVerdict::RefuseSecret, "no secret"},
        {request("Authorization: Bearer wrong\r\n"), UpgradeVerdict::RefuseSecret, "a wrong secret"},
        {request("Authorization: Basic right\r\n"), UpgradeVerdict::RefuseSecret, "another scheme"},
        {request("Authorization: Bearer \r\n"), UpgradeVerdict::RefuseSecret, "an empty secret"},
        {request("Authorization: Bearer right\r\nAuthorization: Bearer wrong\r\n"), UpgradeVerdict::RefuseSecret,
         "two secrets"},
        {request("Origin: http://example.com\r\nAuthorization: Bearer right\r\n"), UpgradeVerdict::RefuseOrigin,
         "an Origin, even with the secret"},
        {request("oRiGiN: null\r\n"), UpgradeVerdict::RefuseOrigin, "Origin in any case"},
        {request("Sec-WebSocket-Origin: http://x\r\nAuthorization: Bearer right\r\n"), UpgradeVerdict::RefuseOrigin,
         "the old drafts' Origin"},
        {"GET / HTTP/1.1\r\nAuthorization: Bearer right\r\n", UpgradeVerdict::Incomplete, "head not finished"},
        {QByteArray(kMaxUpgradeHeadBytes + 1, 'a'), UpgradeVerdict::TooLarge, "endless head"},
        {request("X: " + QByteArray(kMaxUpgradeHeadBytes, 'a') + "\r\nAuthorization: Bearer right\r\n"),
         UpgradeVerdict::TooLarge, "oversized head"},
        {"\r\n\r\n", UpgradeVerdict::RefuseSecret, "an empty head"},
    };
    for (const Case &item : cases)
        EXPECT_EQ(judge(item.received), item.verdict) << item.what;
}

}  // namespace
}  // namespace zarvo
