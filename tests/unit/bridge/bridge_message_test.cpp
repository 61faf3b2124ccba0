#include "bridge/bridge_message.h"
#include "core/masking.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

QString nested(int depth)
{
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
}

TEST(BridgeMessage, ReadsTypeAndTheNestedDataText)
{
    const BridgeMessage message = parseBridgeMessage(
        R"({"type":"handleLogin","data":"{\"deskUserUuid\":\"AB12CD34\",\"deskUserPassword\":\"pw\"}","id":"x"})");
    EXPECT_EQ(message.type, "handleLogin");
    const Json data = decodeData(message);
    EXPECT_EQ(textMember(data, "deskUserUuid"), "AB12CD34");
    EXPECT_EQ(textMember(data, "deskUserPassword"), "pw");
}

TEST(BridgeMessage, RefusesFramesAndDataOfTheWrongShape)
{
    for (const char *frame : {"not json", "[1,2]", R"({"data":"{}"})", R"({"type":7,"data":"{}"})", "{\"type\":\"x\"",
                              "", R"({"type":"x","n":1E400})"})
        EXPECT_THROW(parseBridgeMessage(frame), BridgeFormatError) << frame;

    struct Case {
        const char *frame;
        const char *why;
    };
    for (const Case &item :
         {Case{R"({"type":"t","data":{"value":true}})", "data is an object, not a text"},
          Case{R"({"type":"t"})", "no data"}, Case{R"({"type":"t","data":"[true]"})", "data text holds an array"},
          Case{R"({"type":"t","data":"{oops"})", "data text is not JSON"},
          Case{R"({"type":"t","data":"{\"n\":-1E400}"})", "data text holds a number beyond a double"}}) {
        const BridgeMessage message = parseBridgeMessage(item.frame);
        EXPECT_THROW(decodeData(message), BridgeFormatError) << item.why;
    }
}

TEST(BridgeMessage, MembersMustHaveTheirKind)
{
    const Json data = Json::parse(R"({"text":"a","flag":true,"whole":3,"real":1.5,"wrong":"true"})");
    EXPECT_EQ(textMember(data, "text"), "a");
    EXPECT_TRUE(boolMember(data, "flag"));
    EXPECT_DOUBLE_EQ(numberMember(data, "whole"), 3.0);
    EXPECT_DOUBLE_EQ(numberMember(data, "real"), 1.5);
    EXPECT_THROW(boolMember(data, "wrong"), BridgeFormatError);
    EXPECT_THROW(textMember(data, "flag"), BridgeFormatError);
    EXPECT_THROW(numberMember(data, "text"), BridgeFormatError);
    EXPECT_THROW(textMember(data, "absent"), BridgeFormatError);
}

TEST(BridgeMessage, ParseErrorsDoNotQuoteTheInput)
{
    try {
        parseBridgeMessage(R"({"type":"handleLogin","data":"{\"deskUserPassword\":\"secret-pw)");
        FAIL();
    } catch (const BridgeFormatError &error) {
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains("secret-pw")) << error.what();
    }
}

TEST(BridgeMessage, NestingIsLimitedInTheFrameAndInTheDataText)
{
    EXPECT_NO_THROW(
        parseBridgeMessage(dumpCompact(Json{{"type", "x"}, {"data", Json::parse(toStd(nested(kMaxJsonDepth - 1)))}})));
    EXPECT_THROW(parseBridgeMessage(nested(kMaxJsonDepth + 1)), BridgeFormatError);
    const QString deepData = dumpCompact(Json{{"type", "setShowRtcMap"}, {"data", toStd(nested(5000))}});
    EXPECT_THROW(decodeData(parseBridgeMessage(deepData)), BridgeFormatError);
    EXPECT_EQ(maskCredentials(deepData), deepData);  // shown as it came, without walking it
}

TEST(BridgeMessage, LogFormMasksCredentialsInsideTheDataText)
{
    const QString frame = makeBridgeFrame(
        "updateCustomTurnServer", dumpCompact(Json{{"turnCredential", "t-secret"}, {"credential", "c-secret"}}));
    const QString shown = maskCredentials(frame);
    EXPECT_FALSE(shown.contains("t-secret"));
    EXPECT_FALSE(shown.contains("c-secret"));
    EXPECT_TRUE(shown.contains("updateCustomTurnServer"));
}

TEST(BridgeMessage, FramesCarryTypeDataAndAnOptionalId)
{
    const Json plain = Json::parse(toStd(makeBridgeFrame("updateSocketId", R"({"socketId":"s1"})")));
    EXPECT_EQ(plain, Json::parse(R"({"type":"updateSocketId","data":"{\"socketId\":\"s1\"}"})"));
    const Json withId = Json::parse(toStd(makeBridgeFrame("mouseScroll", "{}", true)));
    ASSERT_TRUE(withId.contains("id"));
    EXPECT_EQ(withId["id"].get<std::string>().size(), 8u);
}

}  // namespace
}  // namespace zarvo
