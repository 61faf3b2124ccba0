#pragma once

#include "core/lifetime_guard.h"
#include "core/unique_fd.h"
#include "core/wake_signal.h"
#include "holder_protocol.h"
#include "holder_socket.h"
#include "platform/linux/session/desktop_session.h"

#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QString>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace zarvo::wayland {

// The session holder did not start its session, or went away; the text says why.
class HolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The service's side of a Wayland desktop session: it starts the session holder (the agent's own
// executable in its holder role) as the session's user, with one end of a socket pair as its descriptor
// 3, and then asks it for PipeWire connections and hands it input. Whatever the holder says is checked
// as outside input: it runs as the user. The holder, and with it the compositor's session, ends with
// this object. Event loop only.
class SessionHolderLink : public QObject {
    Q_OBJECT
public:
    // `program`: the agent's executable.
    SessionHolderLink(DesktopSession session, QString program);
    ~SessionHolderLink() override;

    // Starts the holder and waits until its session runs. Throws HolderError with the holder's reason.
    QCoro::Task<SessionDescription> open();
    // A new connection to the session's PipeWire for one capture (a local stream socket). Throws
    // HolderError.
    QCoro::Task<UniqueFd> openPipeWireRemote();
    // A still picture's streams, with a PipeWire connection to read them on, for as long as
    // endStillPicture() is not called (and the holder's limit). Throws HolderError.
    struct StillPicture {
        UniqueFd pipewire;
        QList<MonitorStream> streams;
    };
    QCoro::Task<StillPicture> openStillPicture();
    void endStillPicture();
    // Hands input on to the compositor, in order. False when the holder is not there (or for a request
    // that is not input).
    bool send(const HolderRequest &request);
    // Makes `text` the session's clipboard content. False when the holder is not there; throws
    // HolderError when the text is too large or cannot be handed over.
    bool offerClipboardText(const QString &text);
    const std::optional<SessionDescription> &session() const { return m_session; }

    static constexpr std::chrono::seconds kOpenLimit{20};
    static constexpr std::chrono::seconds kReplyLimit{5};
    static constexpr std::chrono::seconds kEndGrace{3};
    static constexpr int kChannelDescriptor = 3;

signals:
    // The holder's session ended after it was ready (the compositor closed it, or the holder died).
    void ended(const QString &reason);

private:
    // An answer with a descriptor: a PipeWire connection, or a still picture's.
    struct PendingRemote {
        WakeSignal answered;
        UniqueFd fd;
        QList<MonitorStream> streams;
        QString error;
        bool done = false;
    };
    using PendingQueue = std::deque<std::shared_ptr<PendingRemote>>;
    void startHolder(UniqueFd holderEnd);
    QCoro::Task<> waitForReady();
    // Sends `request` and waits for its answer in `queue`. Throws HolderError.
    QCoro::Task<std::shared_ptr<PendingRemote>> ask(const HolderRequest &request, PendingQueue &queue);
    QCoro::Task<> waitForRemote(std::shared_ptr<PendingRemote> pending);
    void onMessage(const Json &message, UniqueFd fd);
    // Hands the answer to the oldest in `queue`; false when nobody asked.
    bool answer(PendingQueue &queue, UniqueFd fd, QList<MonitorStream> streams, const QString &error);
    void endWith(const QString &reason);

    DesktopSession m_desktop;
    QString m_program;
    std::unique_ptr<HolderSocket> m_socket;
    std::unique_ptr<QProcess> m_holder;
    std::optional<SessionDescription> m_session;
    QString m_endReason;
    bool m_ended = false;
    WakeSignal m_changed;
    PendingQueue m_pendingRemotes;
    PendingQueue m_pendingStills;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo::wayland
