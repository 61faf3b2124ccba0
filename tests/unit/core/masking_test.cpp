#include "core/masking.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(Masking, SecretsVanishAtEveryLevel)
{
    struct Case {
        const char *input;
        const char *expected;
    };
    const Case cases[] = {
        {R"({"type":"handleLogin","data":"{\"deskUserUuid\":\"AB12CD34\",\"deskUserPassword\":\"hunter22\"}"})",
         R"({"type":"handleLogin","data":"{\"deskUserUuid\":\"AB12CD34\",\"deskUserPassword\":\"******\"}"})"},
        {R"({"turnServer":{"urls":"turn:x","username":"u","credential":"c1"},"turnCredential":"c2"})",
         R"({"turnServer":{"urls":"turn:x","username":"u","credential":"******"},"turnCredential":"******"})"},
        {R"([{"password":"p","new_password":"q","secretKey":"s"}])",
         R"([{"password":"******","new_password":"******","secretKey":"******"}])"},
        {R"({"credential":null,"other":"credential"})", R"({"credential":null,"other":"credential"})"},
        {R"(prefix {"deskUserPassword":"pw1","x":1})", R"(prefix {"deskUserPassword":"******","x":1})"},
        {R"(frame: {\"credential\":\"abc\"} end)", R"(frame: {\"credential\":\"******\"} end)"},
        {R"({"type":"updateCustomApiServer","data":"{\"api\":\"https://user:pw-9@api.example.test\"}"})",
         R"({"type":"updateCustomApiServer","data":"{\"api\":\"https://******@api.example.test\"}"})"},
        {R"({"urls":"turn://u%40d:p%2Fw@127.0.0.1:3478"})", R"({"urls":"turn://******@127.0.0.1:3478"})"},
        {"refused wss://me:secret@sig.example.test/x", "refused wss://******@sig.example.test/x"},
        {"no secrets here, mail@example.test", "no secrets here, mail@example.test"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maskCredentials(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(Masking, NonAsciiStaysReadable)
{
    EXPECT_EQ(maskCredentials(QStringLiteral(R"({"msg":"验证失败","password":"秘密"})")),
              QStringLiteral(R"({"msg":"验证失败","password":"******"})"));
}

// JSON texts inside texts inside texts: the walk stops at the parse depth however they are stacked, and
// what it reaches is still masked.
TEST(Masking, TextsNestedInTextsEndTheWalkAtTheDepthCap)
{
    // Each round adds four levels (three objects and a text); escaping doubles the text's backslashes.
    Json value = Json{{"password", "deep-secret"}};
    for (int round = 0; round < 17; ++round)
        value = Json{{"a", {{"b", {{"c", value.dump()}}}}}};
    const QString shown = maskCredentials(dumpCompact(value));
    EXPECT_TRUE(shown.contains("nested too deeply to show")) << shown.left(200).toStdString();
    const QString shallow = maskCredentials(QStringLiteral(R"({"a":"{\"b\":\"{\\\"password\\\":\\\"p1\\\"}\"}"})"));
    EXPECT_FALSE(shallow.contains("p1")) << shallow.toStdString();
    const QString deepArray = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    EXPECT_EQ(maskCredentials(deepArray), deepArray);
}

}  // namespace
}  // namespace zarvo
