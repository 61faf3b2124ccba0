#include "signalling/socket_io_url.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace zarvo::socketio {
namespace {

TEST(SocketIoUrl, KeepsTheServerAndPutsThePathAndProtocolQuery)
{
    struct Case {
        const char *server;
        const char *expected;
    };
    const Case cases[] = {
        {"wss://sig.example.com", "wss://sig.example.com/rtc?EIO=4&transport=websocket&X-A=1"},
        {"ws://127.0.0.1:8480", "ws://127.0.0.1:8480/rtc?EIO=4&transport=websocket&X-A=1"},
        {"https://sig.example.com:9443/", "wss://sig.example.com:9443/rtc?EIO=4&transport=websocket&X-A=1"},
        {"http://127.0.0.1:8480", "ws://127.0.0.1:8480/rtc?EIO=4&transport=websocket&X-A=1"},
        // A path would name a namespace: the default one is used. The URL's own query stays.
        {"wss://sig.example.com/other/?room=1#top", "wss://sig.example.com/rtc?room=1&EIO=4&transport=websocket&X-A=1"},
        {" wss://sig.example.com ", "wss://sig.example.com/rtc?EIO=4&transport=websocket&X-A=1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(socketIoUrl(QString::fromUtf8(c.server), QStringLiteral("/rtc"),
                              {{QStringLiteral("X-A"), QStringLiteral("1")}})
                      .toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.expected))
            << c.server;
    }
}

TEST(SocketIoUrl, QueryValuesReachTheServerAsGiven)
{
    const QString value = QStringLiteral("1.0.0+build 7&x=y/é%");
    const QUrl url =
        socketIoUrl(QStringLiteral("wss://h"), QStringLiteral("/rtc"), {{QStringLiteral("X-Zarvo-Appver"), value}});
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("X-Zarvo-Appver"), QUrl::FullyDecoded), value);
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains(QLatin1Char('+')));
}

}  // namespace
}  // namespace zarvo::socketio
