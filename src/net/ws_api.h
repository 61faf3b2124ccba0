#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

namespace zarvo {

// Signalling-side requests sent over HTTP.
class WsApi {
public:
    // POST /ws/keep_alive {deskUserUuid, roomId, socketId}: the room is the device code.
    static QCoro::Task<Json> fetchWsKeepAlive(QString deskUserUuid, QString socketId);
    // POST /ws/send_msg {msgType: "message", sender, receiver, data}.
    static QCoro::Task<Json> fetchWsSendMsg(QString sender, QString receiver, Json data);
    // POST /ws/user_break_remote {uuid, sender, breakMsg: ""}: `uuid` is the viewer's device code,
    // `sender` its socket id.
    // `breakMsg` is shown to the viewer (empty: the server's own words).
    static QCoro::Task<Json> fetchWsBreakRemote(QString uuid, QString sender, QString breakMsg = {});
};

}  // namespace zarvo
