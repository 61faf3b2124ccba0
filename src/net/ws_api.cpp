#include "ws_api.h"

#include "http_request.h"

namespace zarvo {

QCoro::Task<Json> WsApi::fetchWsKeepAlive(QString deskUserUuid, QString socketId)
{
    return HttpRequest::post(
        QStringLiteral("/ws/keep_alive"),
        Json{{"deskUserUuid", toStd(deskUserUuid)}, {"roomId", toStd(deskUserUuid)}, {"socketId", toStd(socketId)}});
}

QCoro::Task<Json> WsApi::fetchWsSendMsg(QString sender, QString receiver, Json data)
{
    return HttpRequest::post(QStringLiteral("/ws/send_msg"), Json{{"msgType", "message"},
                                                                  {"sender", toStd(sender)},
                                                                  {"receiver", toStd(receiver)},
                                                                  {"data", std::move(data)}});
}

QCoro::Task<Json> WsApi::fetchWsBreakRemote(QString uuid, QString sender, QString breakMsg)
{
    return HttpRequest::post(QStringLiteral("/ws/user_break_remote"),
                             Json{{"uuid", toStd(uuid)}, {"sender", toStd(sender)}, {"breakMsg", toStd(breakMsg)}});
}

}  // namespace zarvo
