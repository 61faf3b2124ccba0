#include "upgrade_request.h"

#include <QByteArray>
#include <QList>

namespace zarvo {

namespace {

bool isNamed(QByteArrayView name, QByteArrayView wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

}  // namespace

UpgradeVerdict inspectUpgradeRequest(QByteArrayView received)
{
    const qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0)
        return received.size() > kMaxUpgradeHeadBytes ? UpgradeVerdict::TooLarge : UpgradeVerdict::Incomplete;
    if (end > kMaxUpgradeHeadBytes)
        return UpgradeVerdict::TooLarge;

    const QByteArray head = received.first(end).toByteArray();
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype index = 1; index < lines.size(); ++index) {  // line 0 is the request line
        const QByteArrayView line = QByteArrayView(lines[index]).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView name = line.first(colon).trimmed();
        if (isNamed(name, "Origin") || isNamed(name, "Sec-WebSocket-Origin"))
            return UpgradeVerdict::RefuseOrigin;
    }
    return UpgradeVerdict::Accept;
}

}  // namespace zarvo
