#include "http_hooks.h"

#include "http_request.h"

#include "core/log.h"
#include "core/masking.h"

namespace zarvo {

namespace {

constexpr qsizetype kPrintedBodyLimit = 2000;

// Cut first, then masked: a cut JSON text is masked fragment by fragment, so nothing leaks at the cut.
QString printableBody(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    if (text.size() <= kPrintedBodyLimit)
        return maskCredentials(text);
    return maskCredentials(text.left(kPrintedBodyLimit)) + QStringLiteral("… (%1 bytes)").arg(body.size());
}

void printFailure(const QString &path, const HttpExchange &exchange, HttpFailureKind kind)
{
    zarvoPrint(QStringLiteral("==== Error ") + path + QStringLiteral(" ===="));
    zarvoPrint(exchange.errorText);
    zarvoPrint(failureKindName(kind));
    if (exchange.status) {
        zarvoPrint(QStringLiteral("HTTP %1 %2").arg(*exchange.status).arg(QString::fromUtf8(exchange.reason)));
        zarvoPrint(printableBody(exchange.body));
    } else {
        zarvoPrint(QStringLiteral("null"));
        zarvoPrint(QStringLiteral("null"));
    }
}

// Prints the failure's class and answers the text a failed request carries.
QString classify(HttpFailureKind kind)
{
    QString timeout = QStringLiteral("网络超时错误");
    QString connection = QStringLiteral("网络连接错误");
    if (isTimeout(kind)) {
        zarvoPrint(timeout);
        return timeout;
    }
    zarvoPrint(kind == HttpFailureKind::connectionError ? connection : QStringLiteral("其他网络错误"));
    return connection;
}

}  // namespace

Json decodeResponseBody(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return nullptr;
    // Callers walk answers recursively, so an absurdly deep one is kept as text.
    Json parsed = parseJsonOrDiscard(body.toStdString());
    if (!parsed.is_discarded())
        return parsed;
    return toStd(QString::fromUtf8(body));
}

Json settleExchange(const QString &path, const HttpExchange &exchange)
{
    if (!exchange.failure) {
        zarvoPrint(QStringLiteral("==== Response ") + path + QStringLiteral(" ===="));
        return decodeResponseBody(exchange.body);
    }
    printFailure(path, exchange, *exchange.failure);
    const QString failureText = classify(*exchange.failure);
    if (exchange.status)
        return decodeResponseBody(exchange.body);
    throw HttpRequestError(failureText);
}

}  // namespace zarvo
