#include "ws_class.h"

#include "core/client_identity.h"
#include "core/controller.h"
#include "core/deployment_settings.h"
#include "core/log.h"
#include "core/masking.h"
#include "core/random_string.h"
#include "signal_msg_type.h"
#include "socket_io_url.h"

namespace zarvo {

namespace {

struct ProcessSocket {
    WsClass::Socket socket;
    bool isConnecting = false;
};

// Never destroyed: a socket left open at exit must not be torn down after Qt is gone.
ProcessSocket &processSocket()
{
    static auto *state = new ProcessSocket;
    return *state;
}

QList<QSslCertificate> extraCaCertificates()
{
    const QString file = DeploymentSettings::instance().extraCaFile();
    if (file.isEmpty())
        return {};
    QList<QSslCertificate> certificates = QSslCertificate::fromPath(file, QSsl::Pem);
    if (certificates.isEmpty())
        insertLog(QStringLiteral("signalling: no certificate in the extra CA file ") + file, {.err = true});
    return certificates;
}

socketio::SocketIoClient::Options connectionSettings(const QString &wss)
{
    const socketio::QueryItems query{{QStringLiteral("X-Zarvo-Env"), kClientEnv},
                                     {QStringLiteral("X-Zarvo-App"), kAppName},
                                     {QStringLiteral("X-Zarvo-Appver"), clientAppVersion()}};
    return {socketio::socketIoUrl(wss, QString::fromLatin1(WsClass::kPath), query), WsClass::kConnectTimeout,
            wss.isEmpty() ? QList<QSslCertificate>() : extraCaCertificates()};
}

}  // namespace

WsClass::WsClass(SocketCallback onConnect, SocketCallback onClose)
    : m_store(Controller::instance()), m_onConnect(std::move(onConnect)), m_onClose(std::move(onClose))
{
    if (processSocket().socket) {
        insertLog(QStringLiteral("===已存在socket！退出==="));
        return;
    }
    const QVariantMap custom = m_store.customWssServer.get();
    m_wss = custom.value(QStringLiteral("open")).toBool() ? custom.value(QStringLiteral("wss")).toString()
                                                          : m_store.wssServer.value(QStringLiteral("wss")).toString();
    insertLog(QStringLiteral("===WsClass=== ") + m_wss);
    connect();
}

WsClass::~WsClass()
{
    if (const Socket opened = m_opened.lock())
        opened->removeAllListeners();
}

WsClass::Socket WsClass::socket()
{
    return processSocket().socket;
}

bool WsClass::isConnecting()
{
    return processSocket().isConnecting;
}

void WsClass::connect()
{
    ProcessSocket &process = processSocket();
    if (process.socket && process.socket->connected() && !process.socket->id().isEmpty()) {
        m_store.socketId.set(process.socket->id());
        m_store.socketStatus.set(QStringLiteral("connected"));
        insertLog(QStringLiteral("===connect 连上了，退出==="));
        return;
    }
    if (process.isConnecting) {
        insertLog(QStringLiteral("===connect isConnecting，退出==="));
        return;
    }
    process.isConnecting = true;
    m_store.socketId.set(QString());
    m_store.socketStatus.set(QStringLiteral("connecting"));
    socketio::SocketIoClient::Options settings = connectionSettings(m_wss);
    if (m_wss.isEmpty()) {
        // isConnecting stays set: nothing connects until close().
        insertLog(QStringLiteral("wss url为空！"));
        return;
    }
    insertLog(QStringLiteral("开始连接wss:") + m_wss);
    const auto socket = std::make_shared<socketio::SocketIoClient>(std::move(settings));
    process.socket = socket;
    m_opened = socket;
    // Listening first: an address the socket cannot even try fails at once.
    listen(socket);
    socket->open();
}

void WsClass::listen(const Socket &socket)
{
    socket->onConnect([this](const Json &data) { handleConnect(data); });
    socket->onDisconnect(
        [this](const QString &reason) { handleLoss(QStringLiteral("===WsClass onDisconnect==="), reason); });
    socket->onError([this](const QString &error) { handleLoss(QStringLiteral("===WsClass onError==="), error); });
}

void WsClass::handleConnect(const Json &data)
{
    const Socket socket = m_opened.lock();
    const QString id = socket ? socket->id() : QString();
    insertLog(QStringLiteral("===WsClass onConnect===,socketid:") + id);
    insertLog(dumpCompact(data));
    m_store.socketId.set(id);
    m_store.socketStatus.set(QStringLiteral("connected"));
    processSocket().isConnecting = false;
    if (m_onConnect)
        m_onConnect(socket);
    sendJoin();
}

void WsClass::handleLoss(const QString &title, const QString &reason)
{
    insertLog(title);
    insertLog(reason);
    const Socket socket = m_opened.lock();
    if (socket) {
        socket->removeAllListeners();
        socket->disconnect();
    }
    processSocket().isConnecting = false;
    m_store.socketId.set(QString());
    m_store.socketStatus.set(QString());
    if (m_onClose)
        m_onClose(socket);
    reconnect();
}

void WsClass::reconnect()
{
    if (m_store.socketStatus.get() == QLatin1String("reconnecting"))
        return;
    m_store.socketId.set(QString());
    m_store.socketStatus.set(QStringLiteral("reconnecting"));
    m_reconnectTimer = Clock::instance().callAfter(kReconnectDelay, [this] {
        insertLog(QStringLiteral("===WsClass reconnecting==="));
        connect();
    });
}

void WsClass::sendJoin()
{
    const QString deviceCode = m_store.deskUserUuid.get();
    zarvoPrint(QStringLiteral("sendJoinsendJoin:") + deviceCode);
    if (deviceCode.isEmpty())
        return;
    send(SignalMsgType::join, zarvoGetRandomString(8),
         Json{{"deskUserUuid", toStd(deviceCode)}, {"roomId", toStd(deviceCode)}});
}

void WsClass::send(const QString &type, const QString &requestId, const Json &data)
{
    const QString title = QStringLiteral("===WsClass send===,") + type;
    // A screen-wall picture is far too big for the console.
    if (type == SignalMsgType::screenwallSetimg)
        zarvoPrint(title);
    else
        zarvoPrint(title, dumpCompact(maskCredentials(data)));

    const Socket socket = processSocket().socket;
    if (!socket)
        return;
    const Json socketId = socket->id().isEmpty() ? Json(nullptr) : Json(toStd(socket->id()));
    const Json envelope{
        {"request_id", toStd(requestId)}, {"socket_id", socketId}, {"time", Clock::instance().nowMs()}, {"data", data}};
    socket->emitEvent(type, Json::array({envelope}));
}

void WsClass::close()
{
    insertLog(QStringLiteral("===WsClass close==="));
    ProcessSocket &process = processSocket();
    if (process.socket) {
        process.socket->removeAllListeners();
        process.socket->disconnect();
    }
    process.socket.reset();
    process.isConnecting = false;
    m_reconnectTimer.reset();
    m_store.socketId.set(QString());
    m_store.socketStatus.set(QString());
}

}  // namespace zarvo
