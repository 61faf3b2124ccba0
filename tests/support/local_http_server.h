#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <chrono>

namespace zarvo::test {

// One request as it arrived on the wire.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;                     // path and raw query, as sent
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    QList<QPair<QString, QString>> query() const;
    bool hasHeader(const char *name) const { return headers.contains(QByteArray(name).toLower()); }
    QByteArray header(const char *name) const { return headers.value(QByteArray(name).toLower()); }
};

// A small HTTP/1.1 server on a free loopback port: records every request and answers each with the
// scripted status and body (closing the connection), or holds it without ever answering.
class LocalHttpServer : public QObject {
public:
    LocalHttpServer();
    ~LocalHttpServer() override;

    QString url() const;
    void answerWith(int status, QByteArray body);
    // Requests for `path` get this answer instead.
    void answerPath(const QByteArray &path, int status, QByteArray body,
                    QByteArray contentType = QByteArrayLiteral("application/json"));
    void neverAnswer() { m_silent = true; }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    void accept();
    void read(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &path);

    QTcpServer m_server;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QList<RecordedRequest> m_requests;
    struct Answer {
        int status;
        QByteArray body;
        QByteArray contentType;
    };
    QMap<QByteArray, Answer> m_pathAnswers;
    int m_status = 200;
    QByteArray m_body = R"({"code":200,"data":null,"msg":"ok"})";
    bool m_silent = false;
};

}  // namespace zarvo::test
