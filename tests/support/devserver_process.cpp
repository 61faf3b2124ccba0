#include "devserver_process.h"

#include "wait.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <stdexcept>

namespace zarvo::test {

void DevserverProcess::start(quint16 apiPort, const QStringList &extraArguments)
{
    QStringList arguments{QStringLiteral("--data-dir"), m_dataDir.path(), QStringLiteral("--exit-with-stdin")};
    if (apiPort == 0) {
        arguments << QStringLiteral("--free-ports");
    } else {
        const QString free = QStringLiteral("0");
        arguments << QStringLiteral("--api-port") << QString::number(apiPort) << QStringLiteral("--storage-port")
                  << free << QStringLiteral("--udp-port") << free << QStringLiteral("--turn-port") << free;
    }
    m_node.start(QStringLiteral(ZARVO_SOURCE_DIR "/devserver/src/main.js"), arguments + extraArguments);
}

QString DevserverProcess::signallingUrl() const
{
    return toQString(m_node.ready().at("signalling"));
}

QString DevserverProcess::apiUrl() const
{
    return toQString(m_node.ready().at("api"));
}

quint16 DevserverProcess::apiPort() const
{
    return m_node.ready().at("ports").at("api").get<quint16>();
}

QString DevserverProcess::cdnHost() const
{
    return toQString(m_node.ready().at("cdnHost"));
}

QString DevserverProcess::caFile() const
{
    return toQString(m_node.ready().at("caFile"));
}

quint16 DevserverProcess::udpPort() const
{
    return m_node.ready().at("ports").at("udp").get<quint16>();
}

Json DevserverProcess::secrets() const
{
    QFile file(dataDir() + QStringLiteral("/secrets.json"));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

Json DevserverProcess::adminView()
{
    return request(QStringLiteral("GET"), QStringLiteral("/admin"), Json()).at("data");
}

Json DevserverProcess::adminPost(const QString &hook, const Json &body)
{
    return request(QStringLiteral("POST"), QStringLiteral("/admin/") + hook, body);
}

void DevserverProcess::createAccount(const QString &deviceCode, const QString &password)
{
    const Json answer =
        adminPost(QStringLiteral("accounts"), Json{{"uuid", toStd(deviceCode)}, {"password", toStd(password)}});
    if (answer.value("code", 0) != 200)
        throw std::runtime_error("the devserver refused the account: " + answer.dump());
}

Json DevserverProcess::request(const QString &method, const QString &path, const Json &body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(apiUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method.toLatin1(), payload));
    if (!waitUntil([&] { return reply->isFinished(); }, std::chrono::seconds(10)))
        throw std::runtime_error("no answer from the devserver to " + path.toStdString());
    const QByteArray answer = reply->readAll();
    try {
        return Json::parse(answer.toStdString());
    } catch (const Json::exception &) {
        throw std::runtime_error("the devserver answered " + path.toStdString() +
                                 " with no JSON: " + answer.toStdString());
    }
}

}  // namespace zarvo::test
