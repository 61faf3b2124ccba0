#include "command_dispatch.h"

#include "core/log.h"
#include "core/masking.h"
#include "display_commands.h"
#include "session_context.h"

namespace zarvo {

CommandDispatch::CommandDispatch(SessionContext &context, HeldInput &heldInput)
    : m_remoteCommands(heldInput), m_fileTransfer(context.fileChunks), m_screenWall(context.view)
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

QCoro::Task<> CommandDispatch::handleMsg(QString text)
{
    try {
        co_await dispatch(text);
    } catch (const std::exception &error) {
        zarvoPrint(QString::fromUtf8(error.what()));
        insertLog(QStringLiteral("handleMsg catch"));
        insertLog(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> CommandDispatch::dispatch(const QString &text)
{
    const Json message = parseJson(text);
    // Signalling events come here too, and some of them carry credentials.
    zarvoPrint(QStringLiteral("handleMsg"), maskCredentials(text));
    if (!message.is_object())
        throw std::invalid_argument("the message is not an object");
    const auto msgType = message.find("msgType");
    if (msgType == message.end() || !msgType->is_string())
        co_return;
    const auto handler = m_handlers.find(msgType->get_ref<const std::string &>());
    if (handler == m_handlers.end())
        co_return;
    const auto data = message.find("data");
    co_await handler->second(data == message.end() ? Json() : *data);
}

}  // namespace zarvo
