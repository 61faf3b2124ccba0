// Feeds arbitrary API answers to the API client as a finished exchange: the body's decoding, the
// printed (masked) failure, the answer's code and message, and the decryption of encrypted settings
// ({data: {encryptData, iv}}, as the TURN settings come) with what they decrypt to. Input layout: a
// byte choosing a response, an HTTP error response, no response, or raw ciphertext for the cipher;
// then the body (or the ciphertext). Nothing may crash, leak or throw anything but the documented failures.
#include "core/deployment_settings.h"
#include "core/json.h"
#include "core/masking.h"
#include "fuzz_world.h"
#include "net/http_hooks.h"
#include "net/http_request.h"
#include "net/payload_decryption.h"
#include "session/api_answer.h"

#include <cstdint>
#include <stdexcept>

namespace {

zarvo::HttpExchange exchangeOf(int kind, QByteArray body)
{
    if (kind == 0)
        return {.status = 200, .reason = "OK", .body = std::move(body)};
    if (kind == 1)
        return {.status = 500,
                .reason = "Internal Server Error",
                .body = std::move(body),
                .failure = zarvo::HttpFailureKind::badResponse,
                .errorText = QStringLiteral("Internal Server Error")};
    return {.failure = zarvo::HttpFailureKind::receiveTimeout, .errorText = QStringLiteral("timed out")};
}

// What the TURN settings' fetch does with an accepted answer's data.
void readEncrypted(const zarvo::Json &data)
{
    const auto text = data.find("encryptData");
    const auto iv = data.find("iv");
    if (text == data.end() || iv == data.end() || !text->is_string() || !iv->is_string())
        return;
    const zarvo::DecryptedPayload decrypted = zarvo::decryptCBC(zarvo::toQString(*text), zarvo::toQString(*iv));
    zarvo::maskCredentials(decrypted.toJson());
    zarvo::parseJson(decrypted.decryptedText);
}

void readAnswer(const QByteArray &body, int kind)
{
    try {
        const zarvo::Json answer =
            zarvo::settleExchange(QStringLiteral("/desk_config/rtc_config"), exchangeOf(kind, body));
        zarvo::maskCredentials(answer);
        zarvo::apiMessage(answer);
        if (zarvo::apiCode(answer) == 200 && answer.contains("data") && answer["data"].is_object())
            readEncrypted(answer["data"]);
    } catch (const zarvo::HttpRequestError &) {
    } catch (const zarvo::Json::exception &) {
    } catch (const std::runtime_error &) {  // no code, or JSON nested too deeply
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    zarvo::fuzz::fuzzWorld(argc, argv, "api-fuzz");
    // The seeds' encrypted settings are encrypted with this key.
    qputenv("ZARVODESK_PAYLOAD_KEY", "fuzz-payload-key-of-32-bytes-abc");
    zarvo::DeploymentSettings::reloadForTesting();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const int kind = data[0] % 4;
    if (kind == 3)
        zarvo::decryptCBC(QString::fromLatin1(bytes.toBase64()), QStringLiteral("fuzz-iv-16-bytes"));
    else
        readAnswer(bytes, kind);
    return 0;
}
