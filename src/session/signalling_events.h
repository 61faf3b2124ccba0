#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "core/lifetime_guard.h"
#include "signalling/ws_class.h"
#include "turn_settings.h"

#include <QCoroTask>

namespace zarvo {

struct SessionContext;
class SessionCleanup;
class RemoteSessions;

// What the signalling server sends, and ending sessions from this side: the event handlers of each
// new connection (the TURN settings' among them), leave and break, and the session list the UI shows.
class SignallingEvents {
public:
    SignallingEvents(SessionContext &context, SessionCleanup &cleanup, RemoteSessions &sessions);

    // Registers every handler (and the catch-all) on a new connection.
    void handleWsOnEvent(const WsClass::Socket &socket);
    TurnSettings &turnSettings() { return m_turn; }

    void handleWsLeaveRemoteResult(const Json &payload);
    QCoro::Task<> handleWsBreakRemote(QString remoteDeskUserUuid, QString key, QString breakMsg = {});
    QCoro::Task<> handleFetchWsBreakRemote(QString remoteDeskUserUuid, QString key, QString breakMsg = {});
    QCoro::Task<> handleWsPhoneShowGlobalMaskResult(Json payload);
    QCoro::Task<> handleWsPhoneRemoveGlobalMaskResult(Json payload);

private:
    void dispatchCommand(const QString &event, const Json &arguments);

    SessionContext &m_context;
    SessionCleanup &m_cleanup;
    RemoteSessions &m_sessions;
    TurnSettings m_turn{m_context};
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo
