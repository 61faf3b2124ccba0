#pragma once

#include "core/clock.h"
#include "core/lifetime_guard.h"
#include "holder_socket.h"
#include "mutter_clipboard.h"
#include "mutter_remote_desktop.h"
#include "mutter_screen_cast.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace zarvo::wayland {

// The session holder's work, run as the desktop's user inside the session (the service, as root, cannot
// use the user's session bus): it opens the compositor's remote-desktop session, tells the service its
// streams, and then serves the service's requests on the socket it was started with: a PipeWire
// connection for each capture, input for the compositor, text for the clipboard, a still picture's
// streams. It ends the session and finishes when the service goes (the socket closes) or the compositor
// ends the session. Event loop only.
class SessionHolder : public QObject {
    Q_OBJECT
public:
    // A still picture's cast ends this long after it was asked for, whether the service said so or not.
    static constexpr std::chrono::seconds kStillPictureLimit{10};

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
    QCoro::Task<> sendStillPicture();
    void offerClipboard(const ClipboardText &text, const UniqueFd &fd);
    void finish(int exitCode);

    QString m_pipewireSocket;
    QDBusConnection m_bus;
    MutterRemoteDesktop m_desktop;
    std::unique_ptr<MutterClipboard> m_clipboard;  // once the session runs
    std::unique_ptr<MutterScreenCast> m_still;     // while the service reads a still picture
    quint64 m_stillsAsked = 0;                     // tells a still picture from the next one
    Timer m_stillLimit;
    HolderSocket m_socket;
    bool m_finished = false;
    LifetimeGuard m_lifetime;
};

// The PipeWire socket of the session this process runs in, as libpipewire finds it.
QString sessionPipeWireSocket();

}  // namespace zarvo::wayland
