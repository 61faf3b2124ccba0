#pragma once

#include "command_source.h"
#include "core/thinned_count.h"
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
// transport brought them (a data channel, a signalling event, a UDP datagram). Over UDP only what the
// server needs there is taken: the screen wall's configuration, start and stop, and a delay test while
// a session is live. Everything else a datagram asks for is refused.
class CommandDispatch {
public:
    CommandDispatch(SessionContext &context, HeldInput &heldInput);
    CommandDispatch(const CommandDispatch &) = delete;
    CommandDispatch &operator=(const CommandDispatch &) = delete;

    // Handles one message completely. Unknown types are dropped; any failure is logged as
    // "handleMsg catch" with its text, and nothing is sent to the viewer. A datagram that is refused or
    // undecodable is dropped with a trace at the 1st, 2nd, 4th, … such datagram.
    QCoro::Task<> handleMsg(QString text, CommandSource source);

    ScreenWallControl &screenWall() { return m_screenWall; }
    // The datagrams refused so far.
    qint64 refusedDatagrams() const { return m_refusedDatagrams.count(); }

private:
    QCoro::Task<> dispatch(const Json &message, const QString &text, CommandSource source);
    bool takenOverUdp(const Json &message) const;
    void refuseDatagram(const Json &message);
    // What the console shows of a message: input, clipboard and files by type and size only.
    QString shown(const Json &message, const QString &text, CommandSource source) const;

    SessionContext &m_context;
    RemoteCommands m_remoteCommands;
    FileTransfer m_fileTransfer;
    ScreenWallControl m_screenWall;
    std::map<std::string, CommandHandler, std::less<>> m_handlers;
    ThinnedCount m_refusedDatagrams;
};

}  // namespace zarvo
