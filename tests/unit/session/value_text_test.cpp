#include "session/value_text.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(ValueTextTest, WritesEachKindOfValue)
{
    const std::pair<const char *, const char *> cases[] = {
        {"30", "30"},
        {"1.5", "1.5"},
        {"2.0", "2.0"},
        {"-0.25", "-0.25"},
        {"null", "null"},
        {"\"maintain-framerate\"", "maintain-framerate"},
        {"true", "true"},
        {R"({"maxBitrate":2.5,"maxFramerate":30,"mode":null})", "{maxBitrate: 2.5, maxFramerate: 30, mode: null}"},
        {"[1,2.0]", "[1, 2.0]"},
        {"1e21", "1e+21"},
        {R"({"a":1,"b":[2.0,"x"]})", "{a: 1, b: [2.0, x]}"},
    };
    for (const auto &[json, text] : cases)
        EXPECT_EQ(textForm(Json::parse(json)), QString::fromUtf8(text)) << json;
}

}  // namespace
}  // namespace zarvo
