// Feeds arbitrary bytes to what the API client takes from outside: answers of any status and
// encrypted payloads. Neither may crash, hang or throw anything but the documented failure.
#include "net/http_hooks.h"
#include "net/http_request.h"
#include "net/payload_decryption.h"

#include "core/deployment_settings.h"
#include "core/log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("ZARVODESK_DEPLOYMENT_FILE", "/nonexistent/deployment.json");
    qputenv("ZARVODESK_PAYLOAD_KEY", "fuzz-payload-key-of-32-bytes-ok!");
    zarvo::DeploymentSettings::reloadForTesting();
    zarvo::setConsoleSink([](const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:  // random ciphertext reaches the cipher
        zarvo::decryptCBC(QString::fromLatin1(bytes.toBase64()), QStringLiteral("fuzz-iv-16-bytes"));
        break;
    case 1: {  // random text and IV
        const qsizetype half = bytes.size() / 2;
        zarvo::decryptCBC(QString::fromUtf8(bytes.left(half)), QString::fromUtf8(bytes.mid(half)));
        break;
    }
    case 2: {  // an answer with an error status
        zarvo::HttpExchange exchange;
        exchange.status = 500;
        exchange.body = bytes;
        exchange.failure = zarvo::HttpFailureKind::badResponse;
        zarvo::settleExchange(QStringLiteral("/fuzz"), exchange);
        break;
    }
    default: {  // a successful answer
        zarvo::HttpExchange exchange;
        exchange.status = 200;
        exchange.body = bytes;
        zarvo::settleExchange(QStringLiteral("/fuzz"), exchange);
        break;
    }
    }
    return 0;
}
