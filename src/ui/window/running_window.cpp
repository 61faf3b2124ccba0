#include "running_window.h"

#include "core/log.h"
#include "core/wake_signal.h"

#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>

#include <memory>

namespace zarvo {

namespace {

constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";
constexpr qint64 kLongestRequest = 64;

}  // namespace

QString runningWindowAddress()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString display = qEnvironmentVariable("DISPLAY");
    if (runtime.isEmpty() || display.isEmpty() || !QDir::isAbsolutePath(runtime))
        return {};
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]"));
    display.replace(unsafe, QStringLiteral("_"));
    return QDir(runtime).filePath(QStringLiteral("zarvodesk-window-") + display);
}

RunningWindowListener::~RunningWindowListener()
{
    for (auto &[socket, timer] : m_callers)
        delete socket;
}

bool RunningWindowListener::listen(const QString &address)
{
    if (address.isEmpty())
        return false;
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // A window of this user that is still running gives way: the newest window is the one to show.
    QLocalServer::removeServer(address);
    if (!m_server.listen(address)) {
        insertLog(QStringLiteral("the window does not listen for a second start: ") + m_server.errorString(),
                  {.err = true});
        return false;
    }
    connect(&m_server, &QLocalServer::newConnection, this, &RunningWindowListener::onConnection);
    return true;
}

void RunningWindowListener::onConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(nullptr);
        m_callers[socket] = Clock::instance().callAfter(kAnswerLimit, [this, socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        onReadable(socket);
    }
}

void RunningWindowListener::onReadable(QLocalSocket *socket)
{
    if (!m_callers.contains(socket))
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kLongestRequest)
            drop(socket);
        return;
    }
    const QByteArray request = socket->readLine(kLongestRequest);
    if (request == kShow) {
        insertLog(QStringLiteral("a second start of the program brings the window forward"));
        emit showRequested();
        socket->write(kShown);
        socket->flush();
    }
    drop(socket);
}

void RunningWindowListener::drop(QLocalSocket *socket)
{
    const auto caller = m_callers.find(socket);
    if (caller == m_callers.end())
        return;
    m_callers.erase(caller);
    socket->disconnect(this);
    socket->disconnectFromServer();
    socket->deleteLater();
}

QCoro::Task<bool> askRunningWindowForward(QString address, std::chrono::milliseconds limit)
{
    if (address.isEmpty())
        co_return false;
    // Before the socket: its end may still signal `done`.
    WakeSignal done;
    QLocalSocket socket;
    auto answered = std::make_shared<bool>(false);
    QObject::connect(&socket, &QLocalSocket::connected, &socket, [&socket] { socket.write(kShow); });
    QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [&socket, &done, answered] {
        if (!socket.canReadLine())
            return;
        *answered = socket.readLine(kLongestRequest) == kShown;
        emit done.fired();
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &socket, [&done] { emit done.fired(); });
    QObject::connect(&socket, &QLocalSocket::disconnected, &socket, [&done] { emit done.fired(); });
    const Timer timer = Clock::instance().callAfter(limit, [&done] { emit done.fired(); });
    socket.connectToServer(address);
    if (socket.state() == QLocalSocket::UnconnectedState)
        co_return false;  // nothing listens there
    co_await NextWake(done);
    co_return *answered;
}

QCoro::Task<> bringRunningWindowForward()
{
    if (co_await askRunningWindowForward(runningWindowAddress()))
        insertLog(QStringLiteral("the running window was brought forward"), {.file = true});
}

}  // namespace zarvo
