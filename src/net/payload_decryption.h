#pragma once

#include "core/json.h"

#include <QString>

namespace zarvo {

struct DecryptedPayload {
    bool success = false;
    QString decryptedText;  // "" on failure

    // {"success": …, "decryptedText": …}, for printing (mask it: the text holds credentials).
    Json toJson() const;
};

// Decrypts a payload the server handed out: Base64 ciphertext, AES-256-CBC with PKCS#7 padding, the
// key being the UTF-8 bytes of the deployment's payload key and the IV the UTF-8 bytes of `ivText`.
// Malformed UTF-8 in the plaintext is replaced. Never throws: a failure prints "解密失败: " with the
// reason and answers success false.
DecryptedPayload decryptCBC(const QString &encryptedText, const QString &ivText);

}  // namespace zarvo
