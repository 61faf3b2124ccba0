#include "payload_decryption.h"

#include "core/deployment_settings.h"
#include "core/log.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace zarvo {

namespace {

constexpr int kKeyBytes = 32;
constexpr int kIvBytes = 16;

class DecryptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QByteArray decodeBase64(const QString &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns non-Latin-1 characters into '?', which the strict decoder refuses as well.
    if (!decoded)
        throw DecryptionError("the ciphertext is not valid Base64");
    return *decoded;
}

QByteArray requireLength(const QString &text, int bytes, const char *what)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() != bytes)
        throw DecryptionError(std::string(what) + " is " + std::to_string(utf8.size()) + " bytes, not " +
                              std::to_string(bytes));
    return utf8;
}

QByteArray aes256CbcDecrypt(const QByteArray &ciphertext, const QByteArray &key, const QByteArray &iv)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context)
        throw DecryptionError("no cipher context");
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBytes, ivBytes) != 1)
        throw DecryptionError("the cipher could not be set up");
    QByteArray plaintext(ciphertext.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plaintext.data());
    int written = 0;
    int finalWritten = 0;
    if (EVP_DecryptUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(ciphertext.constData()),
                          int(ciphertext.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) != 1)
        throw DecryptionError("bad padding, wrong key or a ciphertext that is not whole blocks");
    plaintext.resize(written + finalWritten);
    return plaintext;
}

}  // namespace

Json DecryptedPayload::toJson() const
{
    return Json{{"success", success}, {"decryptedText", toStd(decryptedText)}};
}

DecryptedPayload decryptCBC(const QString &encryptedText, const QString &ivText)
{
    try {
        const QByteArray ciphertext = decodeBase64(encryptedText);
        const QByteArray iv = requireLength(ivText, kIvBytes, "the IV");
        const QByteArray key = requireLength(DeploymentSettings::instance().payloadKey(), kKeyBytes, "the payload key");
        return {true, QString::fromUtf8(aes256CbcDecrypt(ciphertext, key, iv))};
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("解密失败: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

}  // namespace zarvo
