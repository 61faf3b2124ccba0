#pragma once

#include "core/lifetime_guard.h"
#include "holder_socket.h"
#include "mutter_clipboard.h"
#include "mutter_remote_desktop.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace zarvo::wayland {

// The session holder's work, run as the desktop's user inside the session (the service, as root, cannot
// use the user's session bus): it opens the compositor's remote-desktop session, tells the service its
// streams, and then serves the service's requests on the socket it was started with: a PipeWire
// connection for each capture, input for the compositor, text for the clipboard. It ends the session and finishes when
// the service goes (the socket closes) or the compositor ends the session. Event loop only.
class SessionHolder : public QObject {
    Q_OBJECT
public:
    // `pipewireSocket`: the path of the session's PipeWire socket.
    SessionHolder(UniqueFd channel, QDBusConnection bus, QString pipewireSocket);
    ~SessionHolder() override;

    void start();

signals:
    // Work is over; `exitCode` 0 when the service or the compositor ended it.
    void finished(int exitCode);

private:
    QCoro::Task<> open();
    void onRequest(const Json &message, UniqueFd fd);
    void sendPipeWireRemote();
    void offerClipboard(const ClipboardText &text, const UniqueFd &fd);
    void finish(int exitCode);

    QString m_pipewireSocket;
    QDBusConnection m_bus;
    MutterRemoteDesktop m_desktop;
    std::unique_ptr<MutterClipboard> m_clipboard;  // once the session runs
    HolderSocket m_socket;
    bool m_finished = false;
    LifetimeGuard m_lifetime;
};

// The PipeWire socket of the session this process runs in, as libpipewire finds it.
QString sessionPipeWireSocket();

}  // namespace zarvo::wayland
