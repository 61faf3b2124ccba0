#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace zarvo {

// A request that ended without a response: its text is "网络超时错误" or "网络连接错误", or what went
// wrong while the request was being built.
class HttpRequestError : public std::runtime_error {
public:
    explicit HttpRequestError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The paths sent without a signature (exact comparison).
extern const QStringList blacklist;

// The one client through which the agent reaches the API server. Each request goes to the base URL
// the store names at that moment, carries the identification, timestamp, nonce and signature headers
// and completes with the decoded answer (normally {code, data, msg}), an HTTP error status included.
// Without an answer it fails with HttpRequestError.
class HttpRequest {
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    // `params` go into the query string; a GET is signed over an empty body.
    static QCoro::Task<Json> get(QString path, Json params = Json::object(),
                                 std::chrono::milliseconds timeout = kDefaultTimeout);
    static QCoro::Task<Json> post(QString path, Json data);
    static QCoro::Task<Json> put(QString path, Json data);

    // The common road of the three above; `data` is the JSON body when there is one.
    static QCoro::Task<Json> _request(QString path, QByteArray method, std::optional<Json> data, Json params,
                                      std::chrono::milliseconds timeout);
    // "X-Zarvo-Env", "X-Zarvo-App" and "X-Zarvo-Appver".
    static QList<QPair<QByteArray, QByteArray>> _getHeaders();
};

}  // namespace zarvo
