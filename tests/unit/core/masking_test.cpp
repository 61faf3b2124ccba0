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
        {"no secrets here", "no secrets here"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maskCredentials(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(Masking, NonAsciiStaysReadable)
{
    EXPECT_EQ(maskCredentials(QStringLiteral(R"({"msg":"验证失败","password":"秘密"})")),
              QStringLiteral(R"({"msg":"验证失败","password":"******"})"));
}

}  // namespace
}  // namespace zarvo
