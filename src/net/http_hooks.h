#pragma once

#include "http_transport.h"

#include "core/json.h"

namespace zarvo {

// What the client does with a finished exchange, in the order the hooks run: a response prints
// "==== Response <path> ===="; a failure prints "==== Error <path> ====" with the error, its kind, the
// response and its body (credentials masked), then its class ("网络超时错误", "网络连接错误" or
// "其他网络错误"). An exchange with a response completes with its decoded body, whatever the status;
// one without fails with HttpRequestError ("网络超时错误" or "网络连接错误").
Json settleExchange(const QString &path, const HttpExchange &exchange);

// The decoded body: its JSON value, null when empty, else the text itself (malformed UTF-8 replaced).
Json decodeResponseBody(const QByteArray &body);

}  // namespace zarvo
