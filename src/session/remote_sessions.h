#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "core/lifetime_guard.h"
#include "core/wake_signal.h"
#include "online_account.h"
#include "rtc/data_channel.h"
#include "rtc/peer_connection.h"
#include "signalling/ws_class.h"

#include <QCoroTask>

#include <map>
#include <optional>

namespace zarvo {

struct SessionContext;
class SessionCleanup;

// Starting and ending remote sessions in the service process: one peer connection per viewer
// the signalling server lets in, the screens and sound captured once and shared, the offer and the
// viewer's answer and candidates, the viewer's messages, and the clean-up when a session ends.
class RemoteSessions {
public:
    RemoteSessions(SessionContext &context, SessionCleanup &cleanup);
    RemoteSessions(const RemoteSessions &) = delete;
    RemoteSessions &operator=(const RemoteSessions &) = delete;

    // Makes the peer connections of later sessions (tests); the default is webrtcbin.
    void setPeerConnectionFactory(rtc::PeerConnectionFactory factory) { m_factory = std::move(factory); }

    // Registers the session events on a new signalling connection.
    void registerHandlers(const WsClass::Socket &socket);

    void handleWsStartRtcResult(const Json &payload);
    QCoro::Task<> handleStartRemote(QString sender, QString deskUserUuid);
    // Captures every screen of `display` ("" for the process's own) and the sound, once for all sessions.
    // Captures the desktop's screens and sound unless they are captured already. Answers why the
    // desktop cannot be captured at all ("" when it is).
    QCoro::Task<QString> handleStream(OnlineAccount::ServedDesktop desktop);
    QCoro::Task<std::optional<rtc::SessionDescription>> handleOffer(QString sender);
    QCoro::Task<> handleWsNativeWebRtcAnswer(Json payload);
    QCoro::Task<> handleWsNativeWebRtcCandidate(Json payload);

private:
    struct TurnChoice {
        QString urls;
        QString username;
        QString credential;
    };
    TurnChoice chooseTurnServer() const;
    void armSessionTimeout(const QString &sender);
    void onSessionTimeout(const QString &sender);
    void dataChannelOpenCb();
    void closeCb(const QString &sender);
    void dataChannelMessageCb(const rtc::DataChannelMessage &message);
    void sendCandidate(const QString &sender, const QString &remoteDeskUserUuid, const rtc::IceCandidate &candidate);
    QCoro::Task<> applyInitialStreamParameters();
    // The display of the desktop session to capture; nothing, after ending the session with the
    // reason, when there is no session the agent can work in or it is a user's whom the account online
    // does not serve.
    // The desktop to capture for the viewer, or none (the viewer was told why).
    QCoro::Task<std::optional<OnlineAccount::ServedDesktop>> desktopFor(QString sender, QString deskUserUuid);
    double offerBitrate() const;

    SessionContext &m_context;
    SessionCleanup &m_cleanup;
    rtc::PeerConnectionFactory m_factory;
    std::map<QString, Timer> m_sessionTimeouts;
    bool m_capturing = false;
    WakeSignal m_streamsCaptured;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo
