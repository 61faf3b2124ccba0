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

TEST(UpgradeRequest, Verdicts)
{
    struct Case {
        QByteArray received;
        UpgradeVerdict verdict;
        const char *what;
    };
    const QList<Case> cases{
        {request(""), UpgradeVerdict::Accept, "a plain request"},
        {request("Authorization: Bearer anything\r\n"), UpgradeVerdict::Accept, "a header the bridge does not read"},
        {request("Origin: http://example.com\r\n"), UpgradeVerdict::RefuseOrigin, "an Origin"},
        {request("oRiGiN: null\r\n"), UpgradeVerdict::RefuseOrigin, "Origin in any case"},
        {request("Sec-WebSocket-Origin: http://x\r\n"), UpgradeVerdict::RefuseOrigin, "the old drafts' Origin"},
        {"GET / HTTP/1.1\r\nHost: localhost\r\n", UpgradeVerdict::Incomplete, "head not finished"},
        {QByteArray(kMaxUpgradeHeadBytes + 1, 'a'), UpgradeVerdict::TooLarge, "endless head"},
        {request("X: " + QByteArray(kMaxUpgradeHeadBytes, 'a') + "\r\n"), UpgradeVerdict::TooLarge, "oversized head"},
        {"\r\n\r\n", UpgradeVerdict::Accept, "an empty head (the WebSocket handshake refuses it)"},
    };
    for (const Case &item : cases)
        EXPECT_EQ(inspectUpgradeRequest(item.received), item.verdict) << item.what;
}

}  // namespace
}  // namespace zarvo
