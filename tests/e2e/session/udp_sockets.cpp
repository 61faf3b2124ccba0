#include "udp_sockets.h"

#include <QProcess>
#include <QRegularExpression>

#include <optional>

namespace zarvo::test {

namespace {

// What `ss` printed, or nothing when it failed.
std::optional<QString> runSs(const QStringList &arguments)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), arguments);
    if (!ss.waitForFinished(5000) || ss.exitStatus() != QProcess::NormalExit || ss.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(ss.readAllStandardOutput());
}

}  // namespace

QList<quint16> udpPortsOf(qint64 pid)
{
    // "UNCONN 0 0 *:40123 *:* users:(("zarvodesk",pid=4242,fd=17))"
    const QRegularExpression line(
        QStringLiteral(R"(^\S+\s+\d+\s+\d+\s+\S*:(\d+)\s+\S+\s+users:.*[(,]pid=%1,)").arg(pid),
        QRegularExpression::MultilineOption);
    const QString listing = runSs({QStringLiteral("-H"), QStringLiteral("-u"), QStringLiteral("-a"),
                                   QStringLiteral("-n"), QStringLiteral("-p")})
                                .value_or(QString());
    QList<quint16> ports;
    for (auto match = line.globalMatch(listing); match.hasNext();)
        ports.append(match.next().captured(1).toUShort());
    return ports;
}

bool destroyUdpSockets(quint16 port)
{
    return runSs({QStringLiteral("-K"), QStringLiteral("-u"), QStringLiteral("-a"), QStringLiteral("-n"),
                  QStringLiteral("sport = :%1").arg(port)})
        .has_value();
}

}  // namespace zarvo::test
