#include "udp_server_address.h"

#include "core/clock.h"
#include "core/deployment_settings.h"
#include "core/log.h"
#include "core/wake_signal.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>

#include <memory>
#include <optional>

namespace zarvo {

namespace {

constexpr auto kLookupLimit = std::chrono::seconds(3);

struct Lookup {
    WakeSignal done;
    std::optional<QHostInfo> answer;
};

QString preferredAddress(const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return addresses.isEmpty() ? QString() : addresses.first().toString();
}

}  // namespace

QString udpServerHost()
{
    // The API host may name a port ("api.example.com:8443", "[::1]:8480"): the datagrams go to 4300.
    return QUrl(QStringLiteral("//") + DeploymentSettings::instance().apiHost()).host();
}

QCoro::Task<QString> domainToIp(QString host)
{
    if (!QHostAddress(host).isNull())
        co_return host;
    auto lookup = std::make_shared<Lookup>();
    // The answer goes nowhere once this wait is over: `done` is its receiver and goes with the wait.
    const int id = QHostInfo::lookupHost(host, &lookup->done, [weak = std::weak_ptr(lookup)](const QHostInfo &answer) {
        if (const auto waiting = weak.lock()) {
            waiting->answer = answer;
            emit waiting->done.fired();
        }
    });
    Timer limit = Clock::instance().callAfter(kLookupLimit, [lookup] { emit lookup->done.fired(); });
    co_await NextWake(lookup->done);
    if (!lookup->answer) {
        QHostInfo::abortHostLookup(id);
        zarvoPrint(QStringLiteral("domainToIp"), host + QStringLiteral(": no answer within 3 s"));
        co_return QString();
    }
    const QString address = preferredAddress(lookup->answer->addresses());
    if (address.isEmpty())
        zarvoPrint(QStringLiteral("domainToIp"), host + QStringLiteral(": ") + lookup->answer->errorString());
    co_return address;
}

}  // namespace zarvo
