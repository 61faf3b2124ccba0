#include "command_dispatch.h"

#include "core/log.h"
#include "core/masking.h"
#include "display_commands.h"
#include "session_context.h"

#include <array>
#include <optional>
#include <string_view>

namespace zarvo {

namespace {

// What the server sends over UDP. A delay test also needs a live session to answer.
constexpr std::array<std::string_view, 3> kScreenWallCommands = {
    "updateScreenWallConfig",
    "startHandleScreenWallConfig",
    "stopHandleScreenWallConfig",
};

// What a viewer types, pastes or sends: shown by type and size only.
constexpr std::array<std::string_view, 2> kPrivateCommands = {"remoteCmd", "fileTransfer"};

bool contains(const auto &names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::string> msgTypeOf(const Json &message)
{
    const auto msgType = message.is_object() ? message.find("msgType") : message.end();
    if (msgType == message.end() || !msgType->is_string())
        return std::nullopt;
    return msgType->get<std::string>();
}

QString sourceName(CommandSource source)
{
    switch (source) {
    case CommandSource::DataChannel: return QStringLiteral("the data channel");
    case CommandSource::Signalling: return QStringLiteral("signalling");
    case CommandSource::Udp: return QStringLiteral("UDP");
    }
    return {};
}

void logFailure(const QString &error)
{
    zarvoPrint(error);
    insertLog(QStringLiteral("handleMsg catch"));
    insertLog(error);
}

// A parse error quotes the text it stopped in, which may be what the viewer typed: only where it stopped
// is told.
QString failureText(const std::exception &error)
{
    if (const auto *parseError = dynamic_cast<const Json::parse_error *>(&error))
        return QStringLiteral("the message is not JSON (it stops making sense at byte %1)").arg(parseError->byte);
    return QString::fromUtf8(error.what());
}

}  // namespace

CommandDispatch::CommandDispatch(SessionContext &context, HeldInput &heldInput)
    : m_context(context), m_remoteCommands(heldInput), m_fileTransfer(context.fileChunks), m_screenWall(context.view)
{
    m_handlers.merge(displayCommandHandlers(context));
    m_handlers.merge(streamCommandHandlers(context));
    m_handlers["remoteCmd"] = [this](const Json &data) { return m_remoteCommands.handle(data); };
    m_handlers["fileTransfer"] = [this](const Json &data) { return m_fileTransfer.handle(data); };
    m_handlers["updateScreenWallConfig"] = [this](const Json &data) -> QCoro::Task<> {
        m_screenWall.updateScreenWallConfig(data);
        co_return;
    };
    m_handlers["startHandleScreenWallConfig"] = [this](const Json &) -> QCoro::Task<> {
        m_screenWall.startHandleScreenWallConfig();
        co_return;
    };
    m_handlers["stopHandleScreenWallConfig"] = [this](const Json &) -> QCoro::Task<> {
        m_screenWall.stopHandleScreenWallConfig();
        co_return;
    };
}

QCoro::Task<> CommandDispatch::handleMsg(QString text, CommandSource source)
{
    std::optional<QString> failure;
    Json message;
    try {
        message = parseJson(text);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (source == CommandSource::Udp && (failure || !takenOverUdp(message))) {
        refuseDatagram(message);
        co_return;
    }
    if (!failure) {
        try {
            co_await dispatch(message, text, source);
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
    }
    if (failure)
        logFailure(*failure);
}

QCoro::Task<> CommandDispatch::dispatch(const Json &message, const QString &text, CommandSource source)
{
    zarvoPrint(QStringLiteral("handleMsg"), shown(message, text, source));
    if (!message.is_object())
        throw std::invalid_argument("the message is not an object");
    const auto msgType = msgTypeOf(message);
    if (!msgType)
        co_return;
    const auto handler = m_handlers.find(*msgType);
    if (handler == m_handlers.end())
        co_return;
    const auto data = message.find("data");
    co_await handler->second(data == message.end() ? Json() : *data);
}

bool CommandDispatch::takenOverUdp(const Json &message) const
{
    const auto msgType = msgTypeOf(message);
    if (!msgType)
        return false;
    if (*msgType == "delayTest")
        return m_context.rtcMap.contains(m_context.sender);
    return contains(kScreenWallCommands, *msgType);
}

void CommandDispatch::refuseDatagram(const Json &message)
{
    if (!m_refusedDatagrams.add())
        return;
    // Only a name of ours is repeated: the rest of a forged datagram is the sender's to choose.
    const auto msgType = msgTypeOf(message);
    const QString what = msgType && m_handlers.contains(*msgType) ? QString::fromStdString(*msgType)
                                                                  : QStringLiteral("a message of no known type");
    zarvoPrint(QStringLiteral("UDP command refused"),
               QStringLiteral("%1: over UDP only the screen wall's commands are taken, and a delay test while a "
                              "session is live (%2 refused so far)")
                   .arg(what)
                   .arg(m_refusedDatagrams.count()));
}

QString CommandDispatch::shown(const Json &message, const QString &text, CommandSource source) const
{
    const auto msgType = msgTypeOf(message);
    if (!msgType || !contains(kPrivateCommands, *msgType))
        return maskCredentials(text);
    QString what = QString::fromStdString(*msgType);
    if (*msgType == "remoteCmd") {
        const auto type = m_remoteCommands.typeOf(message.value("data", Json()));
        what += QLatin1Char(' ') + (type ? QString::fromStdString(*type) : QStringLiteral("(no known type)"));
    }
    return QStringLiteral("%1, %2 characters, from %3").arg(what, QString::number(text.size()), sourceName(source));
}

}  // namespace zarvo
