#include "net/payload_decryption.h"

#include "deployment_override.h"
#include "test_environment.h"

namespace zarvo {
namespace {

const QString kKey = QStringLiteral("pAyL0adKey-for-unit-tests-32chr!");
const QString kIv = QStringLiteral("iv16chars-abcdef");

// Made with (KH, IH = the hex of the key's and the IV's bytes):
//   printf '%s' "$PLAINTEXT" | openssl enc -aes-256-cbc -K $KH -iv $IH -base64 -A
const QString kTurnCiphertext = QStringLiteral(
    "qB81smTA/5/Lb/HNXKRVxvN5gmdxAtHQFWro0dHxsUq65wZF26GLtI8PjD1dPlzsqR4tVgLjS18b5ujGaLcx2r1fS0Wcl5IudVT7GcdMH7r+C+"
    "wWqIs1DBrjrbvAWzyE");
const QString kTurnPlaintext =
    QStringLiteral(R"({"turnserver":{"urls":"turn:127.0.0.1:3478","username":"用户","credential":"s3cr3t"}})");
// printf 'ok\xff\xfeend' | openssl enc ...
const QString kMalformedUtf8Ciphertext = QStringLiteral("GyrmDg1KhfM91lY88YwQjQ==");
// printf '0123456789abcdeX' | openssl enc -nopad ...: one block whose last byte is no valid padding.
const QString kBadPaddingCiphertext = QStringLiteral("WkT21bOpXRoWQtjJSyfmNA==");

class PayloadDecryptionTest : public test::AgentTest {
protected:
    test::DeploymentOverride deployment{{.payloadKey = kKey}};
};

TEST_F(PayloadDecryptionTest, DecryptsWhatOpensslEncrypted)
{
    const DecryptedPayload result = decryptCBC(kTurnCiphertext, kIv);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.decryptedText, kTurnPlaintext);
}

TEST_F(PayloadDecryptionTest, ReplacesMalformedUtf8)
{
    const DecryptedPayload result = decryptCBC(kMalformedUtf8Ciphertext, kIv);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.decryptedText, QStringLiteral("ok\uFFFD\uFFFDend"));
}

TEST_F(PayloadDecryptionTest, EveryFailureAnswersEmptyAndPrintsTheReason)
{
    struct Case {
        const char *name;
        QString text;
        QString iv;
        const char *reason;
    };
    const Case cases[] = {
        {"IV of 15 characters", kTurnCiphertext, kIv.left(15), "the IV is 15 bytes"},
        {"IV of 16 characters but 17 bytes", kTurnCiphertext, QStringLiteral("é") + kIv.left(15), "the IV is 17 bytes"},
        {"bad Base64", QStringLiteral("not*base64!"), kIv, "not valid Base64"},
        {"non-Latin-1 text", QStringLiteral("密文"), kIv, "not valid Base64"},
        {"bad padding", kBadPaddingCiphertext, kIv, "bad padding"},
        {"not whole blocks", QStringLiteral("AAAA"), kIv, "bad padding"},
        {"empty ciphertext", QString(), kIv, "bad padding"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecryptedPayload result = decryptCBC(c.text, c.iv);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.decryptedText, QString());
        EXPECT_TRUE(console().last().contains(QStringLiteral("解密失败: ")));
        EXPECT_TRUE(console().last().contains(QString::fromLatin1(c.reason))) << console().last().toStdString();
    }
    for (const QString &line : console())
        EXPECT_FALSE(line.contains(kKey));
}

TEST_F(PayloadDecryptionTest, AWrongOrMissingKeyFails)
{
    {
        test::DeploymentOverride wrongKey{{.payloadKey = QStringLiteral("another-key-of-32-characters-ok!")}};
        const DecryptedPayload result = decryptCBC(kTurnCiphertext, kIv);
        // A wrong key fails on the padding almost always; if the padding happens to pass, the text is
        // still not the plaintext.
        EXPECT_NE(result.decryptedText, kTurnPlaintext);
    }
    {
        test::DeploymentOverride noKey{{}};
        EXPECT_FALSE(decryptCBC(kTurnCiphertext, kIv).success);
        EXPECT_TRUE(console().last().contains(QStringLiteral("the payload key is 0 bytes")));
    }
}

TEST_F(PayloadDecryptionTest, ResultPrintsAsItsTwoMembers)
{
    EXPECT_EQ(DecryptedPayload{}.toJson().dump(), R"({"success":false,"decryptedText":""})");
}

}  // namespace
}  // namespace zarvo
