#include "rtc/ice_server_uri.h"
#include "rtc/picture_size.h"
#include "rtc/rtp_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarvo::rtc {
namespace {

TEST(PictureSize, EvenAndNeverBelowTwoByTwo)
{
    struct Case {
        QSize source;
        double scale;
        QSize expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case &c :
         {Case{{1920, 1080}, 1.0, {1920, 1080}}, Case{{1920, 1080}, 2.0, {960, 540}},
          Case{{1920, 1080}, 1.5, {1280, 720}}, Case{{1366, 768}, 3.0, {454, 256}}, Case{{1365, 767}, 1.0, {1364, 766}},
          Case{{1920, 1080}, 1080.0, {2, 2}}, Case{{1920, 1080}, 0.5, {1920, 1080}},
          Case{{1920, 1080}, inf, {1920, 1080}}, Case{{1920, 1080}, std::nan(""), {1920, 1080}}}) {
        EXPECT_EQ(scaledPictureSize(c.source, c.scale), c.expected) << c.scale;
    }
}

TEST(IceServers, TurnCredentialsArePercentEncodedAndEveryUrlCounts)
{
    const auto converted =
        toWebrtcbinIceServers({IceServer{{"turn:127.0.0.1:3478", "turns:relay.example.com:5349?transport=tcp",
                                          "stun:stun.example.com:3478", "stun:second.example.com", "turn:[::1]:3478"},
                                         "zarvo@desk:1",
                                         "p@ss/w:rd%+ "}});
    EXPECT_EQ(converted.stunServer, "stun://stun.example.com:3478");
    EXPECT_EQ(converted.turnServers,
              (QStringList{"turn://zarvo%40desk%3A1:p%40ss%2Fw%3Ard%25%2B%20@127.0.0.1:3478",
                           "turns://zarvo%40desk%3A1:p%40ss%2Fw%3Ard%25%2B%20@relay.example.com:5349?transport=tcp",
                           "turn://zarvo%40desk%3A1:p%40ss%2Fw%3Ard%25%2B%20@[::1]:3478"}));
    EXPECT_TRUE(converted.refused.isEmpty());
}

TEST(IceServers, UnusableUrlsAreRefused)
{
    const auto converted = toWebrtcbinIceServers({IceServer{
        {"", "http://x", "turn:", "turn:host:3478/evil", "turn:user@host:3478", "turn:host:3478?transport=sctp"},
        "u",
        "c"}});
    EXPECT_TRUE(converted.turnServers.isEmpty());
    EXPECT_EQ(converted.refused.size(), 6);
}

TEST(IceServers, UrlsTextSplitsOnCommasAndSpaces)
{
    EXPECT_EQ(splitIceUrls("turn:a:1,turn:b:2  stun:c"), (QStringList{"turn:a:1", "turn:b:2", "stun:c"}));
    EXPECT_TRUE(splitIceUrls("").isEmpty());
}

TEST(SendParameters, RefusedAsABrowserRefusesThem)
{
    const RtpSendParameters current{"1", {RtpEncodingParameters{}}, std::nullopt};
    auto with = [](auto change) {
        RtpSendParameters requested{"1", {RtpEncodingParameters{}}, std::nullopt};
        change(requested.encodings[0]);
        return requested;
    };
    EXPECT_FALSE(refusalOf(current, with([](auto &e) {
                               e.maxBitrate = 1000;
                               e.minBitrate = 1000;
                           })));
    EXPECT_FALSE(refusalOf(current, with([](auto &e) {
                               e.maxFramerate = 0.0;
                               e.scaleResolutionDownBy = 1080.0;
                           })));
    EXPECT_TRUE(refusalOf(current, with([](auto &e) { e.scaleResolutionDownBy = 0.5; })));
    EXPECT_TRUE(
        refusalOf(current, with([](auto &e) { e.scaleResolutionDownBy = std::numeric_limits<double>::infinity(); })));
    EXPECT_TRUE(refusalOf(current, with([](auto &e) { e.maxFramerate = -1.0; })));
    EXPECT_TRUE(refusalOf(current, with([](auto &e) {
                              e.maxBitrate = 1000;
                              e.minBitrate = 2000;
                          })));
    EXPECT_TRUE(refusalOf(current, with([](auto &e) { e.numTemporalLayers = 2; })));
    EXPECT_TRUE(refusalOf(current, RtpSendParameters{"1", {}, std::nullopt}));
}

}  // namespace
}  // namespace zarvo::rtc
