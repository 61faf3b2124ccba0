#pragma once

#include "display_control.h"
#include "remote_peer.h"

#include "core/clock.h"
#include "signalling/ws_class.h"

#include <QObject>
#include <QString>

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

// One captured media stream as the session machinery sees it.
struct CapturedStream {
    QString streamId;
    int screenIndex = -1;  // position in the capture source list; -1 for sound
    bool isAudio = false;
};

// The state that the connection controller's parts share. ConnectState owns it.
struct SessionContext {
    explicit SessionContext(Controller &store) : store(store), display(store) {}

    Controller &store;
    DisplayControl display;
    SessionView view;

    QString roomId;               // the device code once logged in
    std::unique_ptr<WsClass> ws;  // the signalling client (service process)
    Timer keepAliveTimer;
    RtcMap rtcMap;                // live sessions by controller socket id
    QString sender;               // controller socket id of the most recent session
    QList<CapturedStream> screenStreams;  // shared by every session, released with the last
};

}  // namespace zarvo
