#include "settings/log_lines.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(LogLinesTest, AFrameIsWrittenOutOnceAndEverythingElseStays)
{
    const struct {
        QString line;
        QString shown;
    } cases[] = {
        {R"(sent:{"type":"handleLogin","data":"{\"deskUserUuid\":\"A1\",\"deskUserPassword\":\"******\"}"})",
         R"(sent:{"type":"handleLogin","data":{"deskUserUuid":"A1","deskUserPassword":"******"}})"},
        {R"(x:{"type":"exit","data":""})", R"(x:{"type":"exit","data":""})"},
        {R"(x:{"type":"a","data":"{not json"})", R"(x:{"type":"a","data":"{not json"})"},
        {R"(toast:{"str":"复制成功","list":"[1,2]"})", R"(toast:{"str":"复制成功","list":[1,2]})"},
        {R"(====x {"type":"updateSocketId","data":"{\"socketId\":\"s1\"}"}====)",
         R"(====x {"type":"updateSocketId","data":{"socketId":"s1"}}====)"},
        {"plain line without braces", "plain line without braces"},
        {"closed } before { opened", "closed } before { opened"},
        {"broken {json", "broken {json"},
        {R"(an array [1,2] is not a frame)", R"(an array [1,2] is not a frame)"},
    };
    for (const auto &test : cases)
        EXPECT_EQ(readableLogLine(test.line), test.shown) << test.line.toStdString();

    const QString huge = "x:{\"data\":\"" + QString(kLongestReadableLine, 'a') + "\"}";
    EXPECT_EQ(readableLogLine(huge), huge);
    const QString deep = "x:" + QString(200, '[') + QString(200, ']');
    EXPECT_EQ(readableLogLine(deep), deep);
}

}  // namespace
}  // namespace zarvo
