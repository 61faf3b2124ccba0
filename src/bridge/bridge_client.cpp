#include "bridge_client.h"

#include "bridge_handshake.h"
#include "bridge_message.h"
#include "client_frame_handler.h"
#include "core/controller.h"
#include "core/log.h"
#include "core/masking.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QWebSocket>

namespace zarvo {

namespace {

using namespace std::chrono_literals;

constexpr auto kRetryPeriod = 2s;
constexpr LogOptions kErrorToFile{.err = true, .file = true};

BridgeClient *&installed()
{
    static BridgeClient *client = nullptr;
    return client;
}

}  // namespace

void BridgeClient::SocketDeleter::operator()(QWebSocket *socket) const
{
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

BridgeClient::BridgeClient(QString secret, InjectsScroll injectsScroll, QObject *parent)
    : QObject(parent), m_key(bridgeKey(secret.toLatin1())), m_injectsScroll(std::move(injectsScroll))
{
}

BridgeClient::~BridgeClient()
{
    if (installed() == this)
        installed() = nullptr;
}

BridgeClient &BridgeClient::instance()
{
    if (BridgeClient *client = installed())
        return *client;
    static BridgeClient fallback{QString()};
    return fallback;
}

void BridgeClient::setInstance(BridgeClient *client)
{
    installed() = client;
}

void BridgeClient::webSocketClientConnect(int port)
{
    if (Controller::instance().isSystemRun.get()) {
        insertLog(QStringLiteral("====当前模式不能webSocketClientConnect===="));
        return;
    }
    if (m_started)
        return;
    m_started = true;
    m_port = port;
    openConnection();
}

void BridgeClient::openConnection()
{
    insertLog(QStringLiteral("webSocketClientConnect port:") + QString::number(m_port));
    m_socket.reset(new QWebSocket());  // no Origin header: the server refuses requests that carry one
    QWebSocket *socket = m_socket.get();
    socket->setMaxAllowedIncomingMessageSize(quint64(kBridgeMaxFrameBytes));
    connect(socket, &QWebSocket::connected, this, &BridgeClient::challenge);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &BridgeClient::onError);
    connect(socket, &QWebSocket::disconnected, this, &BridgeClient::onDone);
    connect(socket, &QWebSocket::textMessageReceived, this, &BridgeClient::onFrame);
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &) {
        if (m_attempt != Attempt::Open) {
            refuseServer(QStringLiteral("a binary frame instead of its proof"));
            return;
        }
        insertLog(QStringLiteral("webSocketClientConnect catch"));
        insertLog(QStringLiteral("a binary frame is not a bridge message"));
    });
    m_attempt = Attempt::Opening;
    socket->open(QNetworkRequest(QUrl(QStringLiteral("ws://localhost:") + QString::number(m_port))));
    startRetryRoutine();
}

// Whoever answers on the port must first show that it holds this UI's key; nothing else is sent until
// it has.
void BridgeClient::challenge()
{
    m_attempt = Attempt::Proving;
    m_nonce = newBridgeNonce();
    m_socket->sendTextMessage(challengeFrame(m_nonce));
}

void BridgeClient::onFrame(const QString &frame)
{
    if (m_attempt == Attempt::Open) {
        handleBridgeClientFrame(frame, m_injectsScroll);
        return;
    }
    if (m_attempt != Attempt::Proving)
        return;
    ServerProof proof;
    try {
        proof = readServerProof(frame);
    } catch (const std::exception &error) {
        refuseServer(QString::fromUtf8(error.what()));
        return;
    }
    if (!proofMatches(serverProofOf(m_key, m_nonce, proof.nonce), proof.proof)) {
        refuseServer(QStringLiteral("a wrong proof"));
        return;
    }
    m_socket->sendTextMessage(clientProofFrame(clientProofOf(m_key, m_nonce, proof.nonce)));
    onReady();
}

// The port is held by something that is not this UI's service (another program took it first): it
// gets nothing, and the UI tries again as after any failed attempt.
void BridgeClient::refuseServer(const QString &detail)
{
    m_attempt = Attempt::Ended;
    markDown();
    insertLog(QStringLiteral("webSocketClientConnect catch"));
    insertLog(QStringLiteral("webSocketClientConnect refused the server on port %1: it did not prove that it knows "
                             "this UI's launch secret (%2)")
                  .arg(m_port)
                  .arg(detail),
              kErrorToFile);
    m_socket.reset();
    startRetryRoutine();
}

void BridgeClient::onReady()
{
    m_attempt = Attempt::Open;
    m_connected = true;
    Controller::instance().wsClientOk.set(true);
    insertLog(QStringLiteral("webSocketClientConnect _channel.ready成功"));
    m_budget = kRetryBudget;
    m_retryTimer.reset();
}

void BridgeClient::onError()
{
    endAttempt(true);
}

// The end of the stream: the service closed the connection or went away, or (before the error report)
// the attempt failed. Either way the connection is down, the UI says so and tries again.
void BridgeClient::onDone()
{
    insertLog(QStringLiteral("webSocketClientConnect onDone"));
    endAttempt(false);
}

void BridgeClient::endAttempt(bool errorReported)
{
    const Attempt attempt = std::exchange(m_attempt, Attempt::Ended);
    if (attempt == Attempt::Ended)
        return;
    markDown();
    const QString error = m_socket->errorString();
    if (attempt == Attempt::Opening || attempt == Attempt::Proving) {
        zarvoPrint(error);
        insertLog(QStringLiteral("webSocketClientConnect catch"));
        insertLog(error);
    } else if (errorReported) {
        zarvoPrint(error);
        insertLog(QStringLiteral("webSocketClientConnect onError"));
    }
    startRetryRoutine();
}

void BridgeClient::markDown()
{
    m_connected = false;
    Controller::instance().wsClientOk.set(false);
}

void BridgeClient::startRetryRoutine()
{
    if (m_budget < 1) {
        insertLog(QStringLiteral("webSocketClientConnect 重连次数已用完"));
        m_retryTimer.reset();
        return;
    }
    --m_budget;
    insertLog(QStringLiteral("webSocketClientConnect 尝试重连, 剩余次数: ") + QString::number(m_budget));
    m_retryTimer = Clock::instance().callEvery(kRetryPeriod, [this] { retryTick(); });
}

// A tick that finds the connection down replaces whatever attempt is left with a new one.
void BridgeClient::retryTick()
{
    if (m_connected) {
        m_budget = kRetryBudget;
        m_retryTimer.reset();
        return;
    }
    openConnection();
}

void BridgeClient::webSocketClientSend(const QString &text)
{
    const QString shown = maskCredentials(text);
    if (Controller::instance().isSystemRun.get()) {
        insertLog(QStringLiteral("====当前模式不能webSocketClientSend ") + shown + QStringLiteral("===="));
        return;
    }
    insertLog(QStringLiteral("webSocketClientSend:") + shown);
    // Nothing goes to a server that has not proved itself.
    if (m_socket && m_attempt == Attempt::Open)
        m_socket->sendTextMessage(text);
}

void webSocketClientConnect(int port)
{
    BridgeClient::instance().webSocketClientConnect(port);
}

void webSocketClientSend(const QString &text)
{
    BridgeClient::instance().webSocketClientSend(text);
}

}  // namespace zarvo
