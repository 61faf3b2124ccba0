#include "http_transport.h"

#include "tls_trust.h"

#include "core/clock.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace zarvo {

namespace {

const QString kTooLarge = QStringLiteral("the answer is larger than the limit");

QPointer<QNetworkAccessManager> &clientHolder()
{
    static QPointer<QNetworkAccessManager> client;
    return client;
}

// One client for the whole process. It goes at the start of the application's destruction: its
// network thread closes cached TLS connections, which needs the application object still there.
QNetworkAccessManager &sharedClient()
{
    QPointer<QNetworkAccessManager> &client = clientHolder();
    if (!client) {
        client = new QNetworkAccessManager;
        qAddPostRoutine([] { delete clientHolder().data(); });
    }
    return *client;
}

bool isUsableUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// The URL as it may appear in a printed line: without the query and any user information.
QString printableUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

QString describeError(const QNetworkReply &reply, const QUrl &url)
{
    QString text = reply.errorString();
    const QString printable = printableUrl(url);
    text.replace(url.toString(), printable).replace(QString::fromLatin1(url.toEncoded()), printable);
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error());
    return QString::fromLatin1(name ? name : "NetworkError") + QStringLiteral(": ") + text;
}

HttpFailureKind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError: return HttpFailureKind::connectionTimeout;
    case QNetworkReply::SslHandshakeFailedError: return HttpFailureKind::badCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError: return HttpFailureKind::connectionError;
    default: return HttpFailureKind::unknown;
    }
}

// Watches one reply: the connect limit until the request is on its way, then the transfer limit
// between signs of progress; aborts the reply with the reason when a limit passes.
class TransferWatch : public std::enable_shared_from_this<TransferWatch> {
public:
    TransferWatch(QNetworkReply *reply, const WireRequest &request)
        : m_reply(reply), m_connectTimeout(request.connectTimeout), m_transferTimeout(request.transferTimeout)
    {
    }

    void start()
    {
        arm(m_connectTimeout, HttpFailureKind::connectionTimeout);
        QNetworkReply *reply = m_reply.data();
        auto self = shared_from_this();
        QObject::connect(reply, &QNetworkReply::encrypted, reply, [self] { self->enter(Phase::sending); });
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [self](qint64 sent, qint64) {
            if (sent > 0)
                self->enter(Phase::sending);
        });
        QObject::connect(reply, &QNetworkReply::requestSent, reply, [self] { self->enter(Phase::receiving); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [self] { self->enter(Phase::receiving); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [self](qint64 received, qint64) {
            if (received > kMaxResponseBytes) {
                self->abort(HttpFailureKind::unknown, kTooLarge);
                return;
            }
            self->enter(Phase::receiving);
        });
    }

    const std::optional<HttpFailureKind> &abortReason() const { return m_abortReason; }
    const QString &abortText() const { return m_abortText; }
    void stop() { m_timer.reset(); }

private:
    enum class Phase { connecting, sending, receiving };

    // Moves forward only; every sign of progress in the send or receive phase restarts its limit.
    void enter(Phase phase)
    {
        if (m_abortReason || phase < m_phase)
            return;
        m_phase = phase;
        arm(m_transferTimeout,
            phase == Phase::receiving ? HttpFailureKind::receiveTimeout : HttpFailureKind::sendTimeout);
    }

    void arm(std::chrono::milliseconds limit, HttpFailureKind kind)
    {
        std::weak_ptr<TransferWatch> weak = weak_from_this();
        m_timer = Clock::instance().callAfter(limit, [this, weak, kind, limit] {
            if (weak.lock())
                abort(kind, QStringLiteral("no progress within %1 ms").arg(limit.count()));
        });
    }

    void abort(HttpFailureKind kind, const QString &text)
    {
        if (m_abortReason)
            return;
        m_abortReason = kind;
        m_abortText = text;
        // Queued: the reply may not finish inside the timer's own call.
        if (m_reply)
            QMetaObject::invokeMethod(m_reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    }

    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_transferTimeout;
    Phase m_phase = Phase::connecting;
    Timer m_timer;
    std::optional<HttpFailureKind> m_abortReason;
    QString m_abortText;
};

HttpExchange failed(HttpFailureKind kind, QString text)
{
    HttpExchange exchange;
    exchange.failure = kind;
    exchange.errorText = std::move(text);
    return exchange;
}

HttpExchange outcomeOf(QNetworkReply &reply, const TransferWatch &watch, const QUrl &url)
{
    if (reply.bytesAvailable() > kMaxResponseBytes)
        return failed(HttpFailureKind::unknown, kTooLarge);
    // A limit that passed just as the reply finished by itself leaves the reply's own outcome.
    if (watch.abortReason() && reply.error() == QNetworkReply::OperationCanceledError)
        return failed(*watch.abortReason(), watch.abortText());
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 200 are transport failures (a connection cut in the middle of the answer included).
    const bool responseCame = status.isValid() && (reply.error() == QNetworkReply::NoError || reply.error() > 200);
    if (!responseCame)
        return failed(kindOf(reply.error()), describeError(reply, url));
    HttpExchange exchange;
    exchange.status = status.toInt();
    exchange.reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    exchange.body = reply.readAll();
    if (reply.error() != QNetworkReply::NoError) {
        exchange.failure = HttpFailureKind::badResponse;
        exchange.errorText = describeError(reply, url);
    }
    return exchange;
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

}  // namespace

QString failureKindName(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::connectionTimeout: return QStringLiteral("connectionTimeout");
    case HttpFailureKind::sendTimeout: return QStringLiteral("sendTimeout");
    case HttpFailureKind::receiveTimeout: return QStringLiteral("receiveTimeout");
    case HttpFailureKind::badCertificate: return QStringLiteral("badCertificate");
    case HttpFailureKind::badResponse: return QStringLiteral("badResponse");
    case HttpFailureKind::connectionError: return QStringLiteral("connectionError");
    case HttpFailureKind::unknown: break;
    }
    return QStringLiteral("unknown");
}

bool isTimeout(HttpFailureKind kind)
{
    return kind == HttpFailureKind::connectionTimeout || kind == HttpFailureKind::sendTimeout ||
           kind == HttpFailureKind::receiveTimeout;
}

QCoro::Task<HttpExchange> sendOverNetwork(WireRequest request)
{
    if (!isUsableUrl(request.url))
        co_return failed(HttpFailureKind::unknown, QStringLiteral("not an http(s) URL: ") + printableUrl(request.url));

    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (request.body)
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    if (request.url.scheme() == QLatin1String("https"))
        networkRequest.setSslConfiguration(trustedTlsConfiguration());

    QNetworkAccessManager &client = sharedClient();
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.body ? client.sendCustomRequest(networkRequest, request.method, *request.body)
                     : client.sendCustomRequest(networkRequest, request.method));
    auto watch = std::make_shared<TransferWatch>(reply.get(), request);
    watch->start();
    co_await qCoro(reply.get()).waitForFinished();
    watch->stop();
    HttpExchange exchange = outcomeOf(*reply, *watch, request.url);
    reply->disconnect();
    co_return exchange;
}

}  // namespace zarvo
