#pragma once

#include "command_source.h"
#include "display_control.h"
#include "file_chunks.h"
#include "online_account.h"
#include "remote_peer.h"

#include "core/clock.h"
#include "core/json.h"
#include "rtc/screen_streams.h"
#include "signalling/ws_class.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace zarvo {

class Controller;

// What the session machinery tells the screens: redraw, show a toast, open the account dialog. The
// UI process's window listens; the service process has no window and only logs.
class SessionView : public QObject {
    Q_OBJECT
signals:
    void refreshRequested();
    void toastRequested(const QString &text, int durationMs);
    void accountDialogRequested();
};

// The state that the connection controller's parts share. ConnectState owns it.
struct SessionContext {
    explicit SessionContext(Controller &store) : store(store), display(store) {}

    Controller &store;
    DisplayControl display;
    SessionView view;

    QString roomId;               // the device code once logged in
    std::unique_ptr<WsClass> ws;  // the signalling client (service process)
    OnlineAccount onlineAccount;  // the account signalling was opened for, and whose desktops it serves
    Timer keepAliveTimer;
    RtcMap rtcMap;                           // live sessions by viewer socket id
    QString sender;                          // viewer socket id of the most recent session
    QList<rtc::ScreenStream> screenStreams;  // shared by every session, released with the last
    QList<int> selectScreen;                 // screen positions the latest viewer asked for
    Json rtcParams = Json::object();         // the latest session parameters, changed by the viewer's commands
    FileChunks fileChunks;                   // binary frames of each file transfer, by key
    // The command dispatcher: one command text {msgType, data} and the transport that brought it.
    std::function<void(const QString &command, CommandSource source)> handleMsg;
    // Ends one session through the signalling server, which tells the viewer `breakMsg`.
    std::function<void(const QString &remoteDeskUserUuid, const QString &sender, const QString &breakMsg)> breakRemote;
};

}  // namespace zarvo
