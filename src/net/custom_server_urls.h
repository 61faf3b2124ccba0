#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zarvo {

// A custom server the user may name by one address: the API or the signalling server.
struct CustomServerKind {
    QString title;
    QStringList schemes;
};

const CustomServerKind &customApiServerKind();  // http, https
const CustomServerKind &customWssServerKind();  // wss, ws, https, http

// What is wrong with `url` as the address of a custom server of `kind`, or nothing when it is a whole
// URL with one of the kind's schemes and a host. User information (a password in the address, which
// would be logged with it), a query, a fragment and port 0 are refused. The text never repeats the URL.
std::optional<QString> customServerUrlProblem(const QString &url, const CustomServerKind &kind);

// Whether an address with `problem` (one of the checks above) is refused for a custom server whose switch
// is `open`: while the switch is on, or when any text is given; an empty address with the switch off is
// kept. Answers the problem when refused.
std::optional<QString> customAddressRefusal(bool open, const QString &address, const std::optional<QString> &problem);

// The URLs of a custom relay's `urls` text: one, or several separated by commas or white space.
QStringList splitIceUrls(const QString &urls);

// What is wrong with a custom relay's `urls` text, or nothing when it names at least one URL and each is
// "turn:", "turns:" or "stun:", a host (name, IPv4 or [IPv6]), an optional port and transport: what the
// media layer can hand to WebRTC. The text never repeats a URL.
std::optional<QString> customRelayUrlsProblem(const QString &urls);

}  // namespace zarvo
