#include "masking.h"

#include <QRegularExpression>

#include <array>

namespace zarvo {

namespace {

constexpr std::array<std::string_view, 6> kSecretMembers = {
    "deskUserPassword", "turnCredential", "credential", "password", "new_password", "secretKey",
};

bool looksLikeJsonContainer(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (text[first] == '{' || text[first] == '[');
}

Json maskString(const Json &value)
{
    const auto &text = value.get_ref<const std::string &>();
    if (!looksLikeJsonContainer(text))
        return value;
    Json nested = Json::parse(text, nullptr, false);
    if (nested.is_discarded())
        return Json(toStd(maskCredentials(QString::fromStdString(text))));
    return maskCredentials(nested).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

bool isSecretMemberName(std::string_view name)
{
    return std::find(kSecretMembers.begin(), kSecretMembers.end(), name) != kSecretMembers.end();
}

Json maskCredentials(const Json &value)
{
    if (value.is_string())
        return maskString(value);
    if (value.is_array()) {
        Json masked = Json::array();
        for (const auto &item : value)
            masked.push_back(maskCredentials(item));
        return masked;
    }
    if (!value.is_object())
        return value;
    Json masked = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const bool secret = isSecretMemberName(it.key()) && !it.value().is_null();
        masked[it.key()] = secret ? Json(kMask) : maskCredentials(it.value());
    }
    return masked;
}

QString maskCredentials(const QString &text)
{
    const std::string utf8 = text.toStdString();
    if (looksLikeJsonContainer(utf8)) {
        Json parsed = Json::parse(utf8, nullptr, false);
        if (!parsed.is_discarded())
            return dumpCompact(maskCredentials(parsed));
    }
    // "name" <esc>":" <esc>"value<esc>": the same run of backslashes escapes both quotes of the value.
    static const QRegularExpression fragment(
        QStringLiteral(R"((\\*")(deskUserPassword|turnCredential|credential|password|new_password|secretKey)\1\s*:\s*\1(.*?)\1)"));
    QString masked = text;
    masked.replace(fragment, QStringLiteral(R"(\1\2\1:\1******\1)"));
    return masked;
}

}  // namespace zarvo
