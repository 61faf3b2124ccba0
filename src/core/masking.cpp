#include "masking.h"

#include <QRegularExpression>

#include <array>

namespace zarvo {

namespace {

constexpr std::array<std::string_view, 6> kSecretMembers = {
    "deskUserPassword", "turnCredential", "credential", "password", "new_password", "secretKey",
};

// "scheme://user:password@host": a refused server address must not show the password it carried.
QString maskUrlUserInfo(const QString &text)
{
    static const QRegularExpression userInfo(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.-]*://)[^\s/?#"\\@]+@)"));
    QString masked = text;
    masked.replace(userInfo, QStringLiteral("\\1******@"));
    return masked;
}

// What is not JSON (or too deep to walk) is masked by pattern: "name" <esc>":" <esc>"value<esc>", where
// the same run of backslashes escapes both quotes of the value.
QString maskFragments(const QString &text)
{
    static const QRegularExpression fragment(QStringLiteral(
        R"((\\*")(deskUserPassword|turnCredential|credential|password|new_password|secretKey)\1\s*:\s*\1(.*?)\1)"));
    QString masked = maskUrlUserInfo(text);
    masked.replace(fragment, QStringLiteral(R"(\1\2\1:\1******\1)"));
    return masked;
}

bool looksLikeJsonContainer(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (text[first] == '{' || text[first] == '[');
}

Json mask(const Json &value, int level);

// A text that holds a JSON text of its own is masked inside; the levels count on through it, so texts
// nested in texts cannot take the walk deeper than a parse allows.
Json maskString(const Json &value, int level)
{
    const auto &text = value.get_ref<const std::string &>();
    if (!looksLikeJsonContainer(text)) {
        const QString shown = QString::fromStdString(text);
        const QString masked = maskUrlUserInfo(shown);
        return masked == shown ? value : Json(toStd(masked));
    }
    Json nested = level < kMaxJsonDepth ? parseJsonOrDiscard(text) : Json(Json::value_t::discarded);
    if (nested.is_discarded())
        return Json(toStd(maskFragments(QString::fromStdString(text))));
    return mask(nested, level + 1).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json mask(const Json &value, int level)
{
    if (value.is_string())
        return maskString(value, level);
    if (level >= kMaxJsonDepth)
        return Json("(nested too deeply to show)");
    if (value.is_array()) {
        Json masked = Json::array();
        for (const auto &item : value)
            masked.push_back(mask(item, level + 1));
        return masked;
    }
    if (!value.is_object())
        return value;
    Json masked = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const bool secret = isSecretMemberName(it.key()) && !it.value().is_null();
        masked[it.key()] = secret ? Json(kMask) : mask(it.value(), level + 1);
    }
    return masked;
}

}  // namespace

bool isSecretMemberName(std::string_view name)
{
    return std::find(kSecretMembers.begin(), kSecretMembers.end(), name) != kSecretMembers.end();
}

Json maskCredentials(const Json &value)
{
    return mask(value, 0);
}

QString maskCredentials(const QString &text)
{
    const std::string utf8 = text.toStdString();
    if (looksLikeJsonContainer(utf8)) {
        const Json parsed = parseJsonOrDiscard(utf8);
        if (!parsed.is_discarded())
            return dumpCompact(maskCredentials(parsed));
    }
    return maskFragments(text);
}

}  // namespace zarvo
