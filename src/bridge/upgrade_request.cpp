#include "upgrade_request.h"

#include <QList>

namespace zarvo {

namespace {

bool isNamed(QByteArrayView name, QByteArrayView wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// The secret of an "Authorization: Bearer <secret>" value, or nothing.
QByteArrayView bearerSecret(QByteArrayView value)
{
    constexpr QByteArrayView scheme("Bearer ");
    if (value.size() <= scheme.size() || !isNamed(value.first(scheme.size()), scheme))
        return {};
    return value.sliced(scheme.size()).trimmed();
}

}  // namespace

UpgradeVerdict inspectUpgradeRequest(QByteArrayView received, const std::function<bool(QByteArrayView)> &accepts)
{
    const qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0)
        return received.size() > kMaxUpgradeHeadBytes ? UpgradeVerdict::TooLarge : UpgradeVerdict::Incomplete;
    if (end > kMaxUpgradeHeadBytes)
        return UpgradeVerdict::TooLarge;

    QList<QByteArrayView> secrets;
    bool origin = false;
    const QByteArray head = received.first(end).toByteArray();
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype index = 1; index < lines.size(); ++index) {  // line 0 is the request line
        const QByteArrayView line = QByteArrayView(lines[index]).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView name = line.first(colon).trimmed();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (isNamed(name, "Origin") || isNamed(name, "Sec-WebSocket-Origin"))
            origin = true;
        else if (isNamed(name, kBridgeSecretHeader))
            secrets.append(bearerSecret(value));
    }
    if (origin)
        return UpgradeVerdict::RefuseOrigin;
    if (secrets.size() != 1 || !accepts(secrets.first()))
        return UpgradeVerdict::RefuseSecret;
    return UpgradeVerdict::Accept;
}

}  // namespace zarvo
