#include "http_request.h"

#include "core/client_identity.h"

#include "api_names.h"
#include "http_hooks.h"
#include "http_transport.h"
#include "request_signature.h"

#include "core/client_identity.h"
#include "core/clock.h"
#include "core/controller.h"
#include "core/deployment_settings.h"
#include "core/log.h"
#include "core/random_string.h"

#include <QUrl>

namespace zarvo {

const QStringList blacklist = {QStringLiteral("/screen_wall/set_img")};

namespace {

constexpr int kNonceLength = 16;

// The custom server when it is switched on, else the regular one; read afresh for every request.
QString chooseBaseUrl()
{
    const QVariantMap custom = Controller::instance().customApiServer.get();
    if (custom.value(QStringLiteral("open")).toBool())
        return custom.value(QStringLiteral("api")).toString();
    return Controller::instance().apiServer.get().value(QStringLiteral("api")).toString();
}

QString queryValue(const Json &value)
{
    if (value.is_string())
        return toQString(value);
    if (value.is_null())
        return QString();
    return dumpCompact(value);
}

// Every key and value percent-encoded except the unreserved characters, so '+', '&' and '=' inside a
// value (a password) reach the server as they are.
QString encodeQuery(const Json &params)
{
    if (!params.is_object())
        throw HttpRequestError(QStringLiteral("query parameters must be a JSON object"));
    QStringList pairs;
    for (auto it = params.begin(); it != params.end(); ++it) {
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(it.key()))) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(queryValue(it.value()))));
    }
    return pairs.join(QLatin1Char('&'));
}

QUrl requestUrl(const QString &path, const Json &params)
{
    QString base = chooseBaseUrl().trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + path, QUrl::StrictMode);
    if (!params.empty())
        url.setQuery(encodeQuery(params), QUrl::StrictMode);
    return url;
}

QString signatureFor(const QString &path, const Json &body, const QString &nonce, qint64 timestamp)
{
    if (blacklist.contains(path))
        return QString();
    if (DeploymentSettings::instance().signSecret().isEmpty())
        throw HttpRequestError(QStringLiteral("the request-signing secret is not configured"));
    return toQString(handleSign(body, nonce, timestamp).at("sign"));
}

WireRequest buildRequest(const QString &path, const QByteArray &method, const std::optional<Json> &data,
                         const Json &params, std::chrono::milliseconds timeout)
{
    if (data && !data->is_object())
        throw HttpRequestError(QStringLiteral("a request body must be a JSON object"));
    WireRequest request;
    request.method = method;
    request.url = requestUrl(path, params);
    request.headers = HttpRequest::_getHeaders();
    const qint64 timestamp = Clock::instance().nowMs();
    const QString nonce = zarvoGetRandomString(kNonceLength);
    const QString sign = signatureFor(path, data.value_or(Json::object()), nonce, timestamp);
    request.headers.append({QByteArrayLiteral("X-Zarvo-Timestamp"), QByteArray::number(timestamp)});
    request.headers.append({QByteArrayLiteral("X-Zarvo-Nonce"), nonce.toLatin1()});
    // An unsigned request still sends the header, empty; Qt drops a header whose value is null.
    request.headers.append({QByteArrayLiteral("X-Zarvo-Sign"), sign.isEmpty() ? QByteArray("") : sign.toLatin1()});
    if (data)
        request.body = dumpCompact(*data).toUtf8();
    request.connectTimeout = HttpRequest::kConnectTimeout;
    request.transferTimeout = timeout;
    return request;
}

}  // namespace

QList<QPair<QByteArray, QByteArray>> HttpRequest::_getHeaders()
{
    const QString version = clientAppVersion();
    return {
        {QByteArrayLiteral("X-Zarvo-Env"), QByteArray(ClientEnv::windows.data(), ClientEnv::windows.size())},
        {QByteArrayLiteral("X-Zarvo-App"), QByteArray(AppName::zarvo_desk.data(), AppName::zarvo_desk.size())},
        {QByteArrayLiteral("X-Zarvo-Appver"), version.toUtf8()},
    };
}

QCoro::Task<Json> HttpRequest::get(QString path, Json params, std::chrono::milliseconds timeout)
{
    return _request(std::move(path), QByteArrayLiteral("GET"), std::nullopt, std::move(params), timeout);
}

QCoro::Task<Json> HttpRequest::post(QString path, Json data)
{
    return _request(std::move(path), QByteArrayLiteral("POST"), std::move(data), Json::object(), kDefaultTimeout);
}

QCoro::Task<Json> HttpRequest::put(QString path, Json data)
{
    return _request(std::move(path), QByteArrayLiteral("PUT"), std::move(data), Json::object(), kDefaultTimeout);
}

QCoro::Task<Json> HttpRequest::_request(QString path, QByteArray method, std::optional<Json> data, Json params,
                                        std::chrono::milliseconds timeout)
{
    try {
        WireRequest request = buildRequest(path, method, data, params, timeout);
        const HttpExchange exchange = co_await sendOverNetwork(std::move(request));
        co_return settleExchange(path, exchange);
    } catch (const std::exception &error) {
        zarvoPrint(QStringLiteral("Request Error: ") + QString::fromUtf8(error.what()));
        throw;
    }
}

}  // namespace zarvo
