#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace zarvo {

// Why a request did not end with a successful response. A response with an HTTP error status is
// badResponse (and still carries its body).
enum class HttpFailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    connectionError,
    unknown,
};

QString failureKindName(HttpFailureKind kind);
bool isTimeout(HttpFailureKind kind);

struct WireRequest {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    QByteArray contentType = QByteArrayLiteral("application/json");  // of the body
    // Until the request is on its way (connection and TLS included).
    std::chrono::milliseconds connectTimeout{5000};
    // Longest silence while the body goes out and while the answer comes in.
    std::chrono::milliseconds transferTimeout{5000};
};

struct HttpExchange {
    std::optional<int> status;  // set when a response came, whatever its status
    QByteArray reason;          // the status line's reason phrase
    QByteArray body;
    std::optional<HttpFailureKind> failure;
    QString errorText;  // what went wrong, never with the URL's query (it may hold a password)
};

// Answers larger than this are cut off as a failure: no API answer comes near it.
inline constexpr qint64 kMaxResponseBytes = qint64{16} * 1024 * 1024;

// Sends one request on the process's shared network client. Timers run on the agent's Clock.
QCoro::Task<HttpExchange> sendOverNetwork(WireRequest request);

}  // namespace zarvo
