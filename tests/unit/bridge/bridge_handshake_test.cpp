#include "bridge/bridge_handshake.h"
#include "bridge/bridge_message.h"

#include <QList>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(BridgeHandshake, EachProofNamesItsSideTheKeyAndBothNonces)
{
    const QByteArray key = bridgeKey("secret");
    const QByteArray client = newBridgeNonce();
    const QByteArray server = newBridgeNonce();
    EXPECT_EQ(client.size(), 64);
    EXPECT_NE(client, server);
    const QByteArray proof = serverProofOf(key, client, server);
    EXPECT_EQ(proof.size(), 64);
    EXPECT_TRUE(proofMatches(proof, serverProofOf(key, client, server)));
    for (const QByteArray &other :
         {clientProofOf(key, client, server), serverProofOf(bridgeKey("other"), client, server),
          serverProofOf(key, newBridgeNonce(), server), serverProofOf(key, client, newBridgeNonce()),
          serverProofOf(key, server, client)})
        EXPECT_FALSE(proofMatches(proof, other));
    EXPECT_FALSE(proofMatches(proof, proof.left(63)));
}

TEST(BridgeHandshake, FramesReadBackAndAnythingElseIsRefused)
{
    const QByteArray nonce = newBridgeNonce();
    const QByteArray proof = serverProofOf(bridgeKey("k"), nonce, nonce);
    EXPECT_EQ(readChallenge(challengeFrame(nonce)), nonce);
    const ServerProof read = readServerProof(serverProofFrame({nonce, proof}));
    EXPECT_EQ(read.nonce, nonce);
    EXPECT_EQ(read.proof, proof);
    EXPECT_EQ(readClientProof(clientProofFrame(proof)), proof);

    const QList<QString> notAChallenge{
        clientProofFrame(proof),
        challengeFrame(nonce.left(62)),
        challengeFrame(QByteArray(64, 'g')),
        makeBridgeFrame("bridgeChallenge", R"({"nonce":7})"),
        makeBridgeFrame("handleLogin", R"({"deskUserUuid":"X","deskUserPassword":"Y"})"),
        "not json",
    };
    for (const QString &frame : notAChallenge)
        EXPECT_THROW(readChallenge(frame), BridgeFormatError) << frame.toStdString();
    EXPECT_THROW(readServerProof(challengeFrame(nonce)), BridgeFormatError);
    EXPECT_THROW(readServerProof(makeBridgeFrame("bridgeServerProof", R"({"proof":"00"})")), BridgeFormatError);
    EXPECT_THROW(readClientProof(serverProofFrame({nonce, proof})), BridgeFormatError);
}

}  // namespace
}  // namespace zarvo
