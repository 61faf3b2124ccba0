#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zarvo {

// The first three frames on every bridge connection, before any message. Both ends know a key made
// from the secret the service handed the UI process at its launch; neither ever sends it.
//   client: "bridgeChallenge"    {nonce}         a fresh random nonce
//   server: "bridgeServerProof"  {nonce, proof}  its own nonce and an HMAC of both under the key
//   client: "bridgeClientProof"  {proof}         sent only when the server's proof is right
// The server proves first, so a program that took the port learns nothing that lets it pass for the
// UI; the proofs cover both nonces, so no recorded proof works twice.

// The key both ends prove they hold: SHA-256 of the launch secret.
QByteArray bridgeKey(QByteArrayView secret);
// 32 random bytes in hexadecimal.
QByteArray newBridgeNonce();
// The proofs, in hexadecimal: HMAC-SHA256 under `key` of a label naming the side, then both nonces.
QByteArray serverProofOf(QByteArrayView key, QByteArrayView clientNonce, QByteArrayView serverNonce);
QByteArray clientProofOf(QByteArrayView key, QByteArrayView clientNonce, QByteArrayView serverNonce);
// Compares a presented proof with the expected one in constant time.
bool proofMatches(QByteArrayView expected, QByteArrayView presented);

struct ServerProof {
    QByteArray nonce;
    QByteArray proof;
};

QString challengeFrame(QByteArrayView clientNonce);
QString serverProofFrame(const ServerProof &proof);
QString clientProofFrame(QByteArrayView proof);

// Each reads its frame; throws BridgeFormatError for any other frame or a nonce or proof that is not
// 64 hexadecimal characters.
QByteArray readChallenge(const QString &frame);
ServerProof readServerProof(const QString &frame);
QByteArray readClientProof(const QString &frame);

}  // namespace zarvo
