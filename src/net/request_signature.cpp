#include "request_signature.h"

#include "core/deployment_settings.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace zarvo {

namespace {

std::u16string utf16(const std::string &utf8)
{
    return QString::fromStdString(utf8).toStdU16String();
}

void requireObject(const Json &params)
{
    if (!params.is_object())
        throw std::invalid_argument("only a JSON object can be signed");
}

}  // namespace

Json sortObjKey(const Json &object)
{
    requireObject(object);
    std::vector<std::pair<std::u16string, Json::const_iterator>> members;
    members.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        members.emplace_back(utf16(it.key()), it);
    // std::u16string compares code units as unsigned values, which is the server's order.
    std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Json sorted = Json::object();
    for (const auto &member : members)
        sorted[member.second.key()] = member.second.value();
    return sorted;
}

std::string signingText(const Json &params, const QString &secret, const QString &nonce, qint64 timestamp)
{
    requireObject(params);
    Json withSecret = params;
    withSecret["secretKey"] = toStd(secret);
    return toStd(dumpCompact(sortObjKey(withSecret))) + toStd(nonce) + std::to_string(timestamp);
}

Json handleSign(const Json &params, const QString &nonce, qint64 timestamp)
{
    const QString secret = DeploymentSettings::instance().signSecret();
    Json signedParams = params;
    signedParams["sign"] = toStd(md5Hex(signingText(params, secret, nonce, timestamp)));
    return signedParams;
}

QString md5Hex(const std::string &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

}  // namespace zarvo
