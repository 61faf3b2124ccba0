#include "bridge_handshake.h"

#include "bridge_message.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace zarvo {

namespace {

constexpr int kNonceBytes = 32;
constexpr qsizetype kHexLength = qsizetype{2} * kNonceBytes;  // a SHA-256 HMAC has as many bytes as a nonce

QByteArray proofOf(QByteArrayView label, QByteArrayView key, QByteArrayView clientNonce, QByteArrayView serverNonce)
{
    const QByteArray message =
        label.toByteArray() + '\n' + clientNonce.toByteArray() + '\n' + serverNonce.toByteArray();
    return QMessageAuthenticationCode::hash(message, key.toByteArray(), QCryptographicHash::Sha256).toHex();
}

QByteArray hexMember(const Json &data, const char *name)
{
    QByteArray value = textMember(data, name).toLatin1();
    const bool hex = std::all_of(value.cbegin(), value.cend(), [](char c) { return std::isxdigit(uchar(c)); });
    if (value.size() != kHexLength || !hex)
        throw BridgeFormatError(std::string("the handshake's ") + name + " is not " + std::to_string(kHexLength) +
                                " hexadecimal characters");
    return value;
}

Json handshakeData(const QString &frame, const char *type)
{
    const BridgeMessage message = parseBridgeMessage(frame);
    if (message.type != QLatin1String(type))
        throw BridgeFormatError(std::string("the handshake expected ") + type);
    return decodeData(message);
}

QString handshakeFrame(const char *type, const Json &data)
{
    return makeBridgeFrame(QString::fromLatin1(type), dumpCompact(data));
}

}  // namespace

QByteArray bridgeKey(QByteArrayView secret)
{
    return QCryptographicHash::hash(secret, QCryptographicHash::Sha256);
}

QByteArray newBridgeNonce()
{
    QByteArray bytes(kNonceBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), kNonceBytes) != 1)
        throw std::runtime_error("no random bytes for a bridge nonce");
    return bytes.toHex();
}

QByteArray serverProofOf(QByteArrayView key, QByteArrayView clientNonce, QByteArrayView serverNonce)
{
    return proofOf("zarvodesk bridge server", key, clientNonce, serverNonce);
}

QByteArray clientProofOf(QByteArrayView key, QByteArrayView clientNonce, QByteArrayView serverNonce)
{
    return proofOf("zarvodesk bridge client", key, clientNonce, serverNonce);
}

bool proofMatches(QByteArrayView expected, QByteArrayView presented)
{
    return expected.size() == presented.size() &&
           CRYPTO_memcmp(expected.data(), presented.data(), size_t(expected.size())) == 0;
}

QString challengeFrame(QByteArrayView clientNonce)
{
    return handshakeFrame("bridgeChallenge", Json{{"nonce", clientNonce.toByteArray().toStdString()}});
}

QString serverProofFrame(const ServerProof &proof)
{
    return handshakeFrame("bridgeServerProof",
                          Json{{"nonce", proof.nonce.toStdString()}, {"proof", proof.proof.toStdString()}});
}

QString clientProofFrame(QByteArrayView proof)
{
    return handshakeFrame("bridgeClientProof", Json{{"proof", proof.toByteArray().toStdString()}});
}

QByteArray readChallenge(const QString &frame)
{
    return hexMember(handshakeData(frame, "bridgeChallenge"), "nonce");
}

ServerProof readServerProof(const QString &frame)
{
    const Json data = handshakeData(frame, "bridgeServerProof");
    return {hexMember(data, "nonce"), hexMember(data, "proof")};
}

QByteArray readClientProof(const QString &frame)
{
    return hexMember(handshakeData(frame, "bridgeClientProof"), "proof");
}

}  // namespace zarvo
