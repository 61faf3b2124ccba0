#pragma once

#include "file_transfer.h"
#include "remote_commands.h"
#include "screen_wall_control.h"
#include "stream_commands.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <string>

namespace zarvo {

struct SessionContext;
class HeldInput;

// The one dispatcher of control messages {msgType, data} addressed to this machine, whichever
// transport brought them (a data channel, a signalling event, a UDP datagram).
class CommandDispatch {
public:
    CommandDispatch(SessionContext &context, HeldInput &heldInput);
    CommandDispatch(const CommandDispatch &) = delete;
    CommandDispatch &operator=(const CommandDispatch &) = delete;

    // Handles one message completely. Unknown types are dropped; any failure is logged as
    // "handleMsg catch" with its text, and nothing is sent to the viewer.
    QCoro::Task<> handleMsg(QString text);

    ScreenWallControl &screenWall() { return m_screenWall; }

private:
    QCoro::Task<> dispatch(const QString &text);

    RemoteCommands m_remoteCommands;
    FileTransfer m_fileTransfer;
    ScreenWallControl m_screenWall;
    std::map<std::string, CommandHandler, std::less<>> m_handlers;
};

}  // namespace zarvo
