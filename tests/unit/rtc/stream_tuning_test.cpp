#include "rtc/fake/fake_peer_connection.h"
#include "rtc/stream_tuning.h"
#include "test_environment.h"
#include "wait.h"

namespace zarvo::rtc {
namespace {

QVariantMap screenRecord(int id, int width, int height, double scale)
{
    return {{"id", id},
            {"size", QVariantMap{{"width", width}, {"height", height}}},
            {"origin", QVariantMap{{"x", 0}, {"y", 0}}},
            {"scale", scale}};
}

class StreamTuningTest : public zarvo::test::AgentTest {
protected:
    StreamTuningTest()
    {
        peer.senders = {std::make_shared<FakeRtpSender>(MediaKind::Video),
                        std::make_shared<FakeRtpSender>(MediaKind::Audio)};
    }

    TuningTarget target(int selected = 0)
    {
        return TuningTarget{
            &peer, {{0, screenRecord(0, 1920, 1080, 1.0)}, {1, screenRecord(1, 1280, 4320, 1.0)}}, {selected}};
    }
    int writes() const { return peer.senders[0]->writes + peer.senders[1]->writes; }
    RtpEncodingParameters encoding(int sender) const { return peer.senders[sender]->parameters.encodings.value(0); }

    FakePeerConnection peer{RtcConfiguration{}};
};

TEST_F(StreamTuningTest, BitratesAreMegabitsAndOnlyPositiveNumbersCount)
{
    struct Case {
        const char *text;
        std::optional<qint64> bitsPerSecond;
    };
    for (const Case &c : {Case{"2.5", 2'500'000}, Case{"0.5", 500'000}, Case{"0.0000001", 0}, Case{"0", std::nullopt},
                          Case{"-1", std::nullopt}, Case{"abc", std::nullopt}, Case{"", std::nullopt},
                          Case{"inf", std::nullopt}, Case{"nan", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        for (auto &sender : peer.senders)
            sender->parameters.encodings = {RtpEncodingParameters{}};
        const int before = writes();
        zarvo::test::run(changeMaxBitrate(target(), c.text));
        zarvo::test::run(changeMinBitrate(target(), c.text));
        if (!c.bitsPerSecond) {
            EXPECT_EQ(writes(), before);
            EXPECT_FALSE(encoding(0).maxBitrate);
            continue;
        }
        EXPECT_EQ(writes(), before + 4);  // two operations, every sender (audio too)
        for (int sender : {0, 1}) {
            EXPECT_EQ(encoding(sender).maxBitrate, c.bitsPerSecond);
            EXPECT_EQ(encoding(sender).minBitrate, c.bitsPerSecond);
        }
    }
    EXPECT_TRUE(consoleHas("changeMaxBitrate-成功 --- true"));
    EXPECT_TRUE(consoleHas("changeMinBitrate-成功 --- true"));
}

TEST_F(StreamTuningTest, FrameRateIsAWholeNumberAndZeroIsAccepted)
{
    struct Case {
        const char *text;
        std::optional<double> written;
    };
    for (const Case &c : {Case{"0", 0.0}, Case{"30", 30.0}, Case{"-1", std::nullopt}, Case{"2.5", std::nullopt},
                          Case{"x", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        peer.senders[0]->parameters.encodings = {RtpEncodingParameters{}};
        zarvo::test::run(changeMaxFramerate(target(), c.text));
        EXPECT_EQ(encoding(0).maxFramerate, c.written);
    }
}

TEST_F(StreamTuningTest, DegradationPreferenceMapsEverythingUnknownToBalanced)
{
    struct Case {
        std::optional<QString> text;
        std::optional<DegradationPreference> written;
    };
    for (const Case &c : {Case{"maintain-framerate", DegradationPreference::MaintainFramerate},
                          Case{"maintain-resolution", DegradationPreference::MaintainResolution},
                          Case{"disabled", DegradationPreference::Balanced},
                          Case{"null", DegradationPreference::Balanced}, Case{std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.text.value_or("absent").toStdString());
        for (auto &sender : peer.senders)
            sender->parameters.degradationPreference.reset();
        zarvo::test::run(changeDegradationPreference(target(), c.text));
        EXPECT_EQ(peer.senders[1]->parameters.degradationPreference, c.written);
        EXPECT_EQ(encoding(0), RtpEncodingParameters{});  // encodings untouched
    }
}

TEST_F(StreamTuningTest, ScaleBringsTheTallestSelectedScreenToTheRequestedHeight)
{
    struct Case {
        QMap<int, QVariantMap> screens;
        QList<int> selected;
        int height;
        double scale;
    };
    const QMap<int, QVariantMap> rows4320{{0, screenRecord(0, 7680, 4320, 1.0)}};
    const QMap<int, QVariantMap> rows1080{{0, screenRecord(0, 1920, 1080, 1.0)}};
    const QMap<int, QVariantMap> hiDpi{{0, screenRecord(0, 1920, 1080, 2.0)}, {1, screenRecord(1, 1280, 720, 1.0)}};
    for (const Case &c :
         {Case{rows4320, {0}, 4320, 1.0}, Case{rows1080, {0}, 1, 1080.0}, Case{hiDpi, {0, 1}, 1080, 2.0},
          Case{rows4320, {0}, 5000, 1.0}, Case{rows1080, {0}, 2160, 1.0}, Case{rows1080, {}, 720, 1.0},
          Case{rows1080, {0}, 0, 1.0}, Case{hiDpi, {1}, 360, 2.0}}) {
        SCOPED_TRACE(c.height);
        EXPECT_DOUBLE_EQ(handleScaleResolutionDownBy(c.height, c.screens, c.selected), c.scale);
    }
    EXPECT_TRUE(consoleHas("使用scaleResolutionDownBy:1080.0"));
    EXPECT_TRUE(consoleHas("限定屏幕高度最大值是4320，以免分辨率过高导致编解码不过来，视频流空白"));
}

TEST_F(StreamTuningTest, ResolutionRatioWritesTheScaleOnEveryEncoding)
{
    peer.senders[0]->parameters.encodings = {RtpEncodingParameters{}, RtpEncodingParameters{}};
    zarvo::test::run(changeResolutionRatio(target(), "540"));
    for (const RtpEncodingParameters &written : peer.senders[0]->parameters.encodings)
        EXPECT_EQ(written.scaleResolutionDownBy, 2.0);
    zarvo::test::run(changeResolutionRatio(target(), "0"));
    EXPECT_EQ(encoding(0).scaleResolutionDownBy, 1.0);
    const int before = writes();
    zarvo::test::run(changeResolutionRatio(target(), "-5"));
    EXPECT_EQ(writes(), before);
}

TEST_F(StreamTuningTest, ASenderWithoutEncodingsGetsExactlyOne)
{
    peer.senders[0]->parameters.encodings.clear();
    zarvo::test::run(changeMaxBitrate(target(), "3"));
    ASSERT_EQ(peer.senders[0]->parameters.encodings.size(), 1);
    RtpEncodingParameters expected;
    expected.active = true;
    expected.numTemporalLayers = 1;
    expected.scaleResolutionDownBy = 1.0;
    expected.maxBitrate = 3'000'000;
    EXPECT_EQ(encoding(0), expected);
}

TEST_F(StreamTuningTest, OnlyTheTargetSessionChanges)
{
    FakePeerConnection older{RtcConfiguration{}};
    older.senders = {std::make_shared<FakeRtpSender>(MediaKind::Video)};
    zarvo::test::run(changeMaxBitrate(target(), "4"));
    EXPECT_EQ(older.senders[0]->writes, 0);
    EXPECT_EQ(encoding(0).maxBitrate, 4'000'000);
}

TEST_F(StreamTuningTest, WithoutASessionNothingIsWritten)
{
    zarvo::test::run(changeMaxFramerate(TuningTarget{}, "30"));
    EXPECT_TRUE(consoleHas("senders是null"));
}

TEST_F(StreamTuningTest, RefusedAndFailingWritesAreTracedAndEarlierWritesStay)
{
    peer.senders[0]->accept = false;
    zarvo::test::run(changeMaxFramerate(target(), "15"));
    EXPECT_TRUE(consoleHas("changeMaxFramerate-成功 --- false"));
    EXPECT_TRUE(consoleHas("changeMaxFramerate-成功 --- true"));

    peer.senders[0]->accept = true;
    peer.senders[1]->throwOnWrite = true;
    zarvo::test::run(changeMaxBitrate(target(), "1"));
    EXPECT_EQ(encoding(0).maxBitrate, 1'000'000);
    EXPECT_TRUE(consoleHas("changeMaxBitrate-错误 --- sender gone"));
}

TEST_F(StreamTuningTest, BatchWritesEverythingOnceOrNothing)
{
    zarvo::test::run(changeRtcParams(target(), "maintain-resolution", "540", "2", "20", "0.5"));
    EXPECT_EQ(writes(), 2);
    RtpEncodingParameters expected;
    expected.maxBitrate = 2'000'000;
    expected.minBitrate = 500'000;
    expected.maxFramerate = 20.0;
    expected.scaleResolutionDownBy = 2.0;
    EXPECT_EQ(encoding(0), expected);
    EXPECT_EQ(peer.senders[0]->parameters.degradationPreference, DegradationPreference::MaintainResolution);
    EXPECT_TRUE(consoleHas("changeRtcParams-成功 --- null"));
    EXPECT_TRUE(consoleHas(": true --- null"));

    for (const auto &bad : {std::array<const char *, 4>{"x", "2", "20", "0.5"},
                            {"540", "0", "20", "0.5"},
                            {"540", "2", "-1", "0.5"},
                            {"540", "2", "20", "abc"}}) {
        zarvo::test::run(changeRtcParams(target(), "balanced", bad[0], bad[1], bad[2], bad[3]));
        EXPECT_EQ(writes(), 2) << bad[0] << " " << bad[1] << " " << bad[2] << " " << bad[3];
    }
}

}  // namespace
}  // namespace zarvo::rtc
