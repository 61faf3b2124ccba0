#include "local_http_server.h"

#include "wait.h"

#include <QHostAddress>

#include <optional>

namespace zarvo::test {

namespace {

// Parses one complete request from the front of `buffer`, removing it; nothing while it is partial.
std::optional<RecordedRequest> takeRequest(QByteArray &buffer)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() >= 2) {
        request.method = requestLine[0];
        request.target = requestLine[1];
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return std::nullopt;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    return request;
}

}  // namespace

QList<QPair<QString, QString>> RecordedRequest::query() const
{
    const qsizetype mark = target.indexOf('?');
    if (mark < 0)
        return {};
    return QUrlQuery(QString::fromLatin1(target.mid(mark + 1))).queryItems(QUrl::FullyDecoded);
}

LocalHttpServer::LocalHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer()
{
    m_server.close();
    for (QTcpSocket *socket : m_buffers.keys())
        socket->abort();
}

QString LocalHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LocalHttpServer::answerWith(int status, QByteArray body)
{
    m_status = status;
    m_body = std::move(body);
}

void LocalHttpServer::answerPath(const QByteArray &path, int status, QByteArray body, QByteArray contentType)
{
    m_pathAnswers.insert(path, {status, std::move(body), std::move(contentType)});
}

bool LocalHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return m_requests.size() >= count; }, timeout);
}

void LocalHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One request per connection: every answer closes it.
    if (std::optional<RecordedRequest> request = takeRequest(buffer)) {
        m_requests.append(*request);
        if (!m_silent)
            answer(socket, request->path());
    }
}

void LocalHttpServer::answer(QTcpSocket *socket, const QByteArray &path)
{
    const auto [status, body, contentType] =
        m_pathAnswers.value(path, {m_status, m_body, QByteArrayLiteral("application/json")});
    socket->write(QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status) +
                  QByteArrayLiteral(" Scripted\r\nContent-Type: ") + contentType +
                  QByteArrayLiteral("\r\nContent-Length: ") + QByteArray::number(body.size()) +
                  QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + body);
    socket->disconnectFromHost();
}

}  // namespace zarvo::test
