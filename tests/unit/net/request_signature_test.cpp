#include "net/request_signature.h"

#include "deployment_override.h"
#include "test_environment.h"

#include <QFile>

#include <stdexcept>

namespace zarvo {
namespace {

// Known answers written by data/make_signature_vectors.mjs (plain JSON.stringify and node:crypto).
Json loadVectors()
{
    QFile file(QStringLiteral(ZARVO_NET_TEST_DATA "/signature_vectors.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("signature_vectors.json is missing");
    return Json::parse(file.readAll().toStdString());
}

class RequestSignatureTest : public test::AgentTest {
protected:
    const Json vectors = loadVectors();
    test::DeploymentOverride deployment{{.signSecret = toQString(vectors.at("secret"))}};
    const QString nonce = toQString(vectors.at("nonce"));
    const qint64 timestamp = vectors.at("timestamp").get<qint64>();
};

TEST_F(RequestSignatureTest, MatchesTheKnownAnswers)
{
    for (const Json &vector : vectors.at("vectors")) {
        SCOPED_TRACE(vector.at("name").get<std::string>());
        const Json body = Json::parse(vector.at("body").get<std::string>());
        EXPECT_EQ(signingText(body, toQString(vectors.at("secret")), nonce, timestamp),
                  vector.at("signingText").get<std::string>());

        const Json signedBody = handleSign(body, nonce, timestamp);
        Json expected = body;
        expected["sign"] = vector.at("sign");
        EXPECT_EQ(signedBody.dump(), expected.dump());  // the members as given, in their order, plus sign
    }
}

TEST_F(RequestSignatureTest, SortsOnlyTheTopLevelByUtf16CodeUnits)
{
    // U+1F600 is D83D DE00 in UTF-16, below U+FF5E; in UTF-8 it sorts after it.
    const Json sorted = sortObjKey(Json::parse(R"({"～":1,"😀":2,"b":{"y":1,"x":2},"a":[{"d":1,"c":2}]})"));
    EXPECT_EQ(sorted.dump(), R"({"a":[{"d":1,"c":2}],"b":{"y":1,"x":2},"😀":2,"～":1})");
}

TEST_F(RequestSignatureTest, RefusesWhatIsNotAnObject)
{
    EXPECT_THROW(handleSign(Json::array(), nonce, timestamp), std::invalid_argument);
    EXPECT_THROW(sortObjKey(Json("text")), std::invalid_argument);
}

TEST_F(RequestSignatureTest, RealsKeepTheirWrittenForm)
{
    // The server hashes numbers exactly as the client wrote them, so 1.0 must stay 1.0 in the text.
    const std::string text = signingText(Json::parse(R"({"a":1.0,"b":0.5,"c":0})"), "s", "n", 1);
    EXPECT_EQ(text, R"({"a":1.0,"b":0.5,"c":0,"secretKey":"s"}n1)");
}

TEST_F(RequestSignatureTest, Md5IsLowerCaseHex)
{
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

}  // namespace
}  // namespace zarvo
