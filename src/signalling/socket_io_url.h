#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace zarvo::socketio {

using QueryItems = QList<std::pair<QString, QString>>;

// The WebSocket address of a Socket.IO server on the default namespace: the scheme (http and https
// read as ws and wss) and authority of `serverUrl`, the server's `path` exactly as given, the URL's
// own query items, then the protocol's (EIO=4, transport=websocket) and `query`.
QUrl socketIoUrl(const QString &serverUrl, const QString &path, const QueryItems &query);

}  // namespace zarvo::socketio
