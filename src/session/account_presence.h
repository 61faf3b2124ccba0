#pragma once

#include "core/clock.h"
#include "core/lifetime_guard.h"
#include "signalling/ws_class.h"

#include <QCoroTask>

namespace zarvo {

struct SessionContext;
class SignallingEvents;

// Turns the stored device code and password into a live presence: checks the account with the API and
// records one login a day (UI process), opens signalling and keeps the device marked online every 6
// seconds (service process).
class AccountPresence {
public:
    AccountPresence(SessionContext &context, SignallingEvents &events);

    QCoro::Task<> handleUserCache();
    // One login record a calendar day; the first record of an installation carries the whole device
    // information.
    QCoro::Task<> handleLoginRecord();
    void handleInitWs();
    void handleKeepAlive();
    // Service process: a new account handed over by the UI process, which has checked it.
    void handleResetUser();
    void handleConnectivityChanged();

private:
    void retryUserCacheLater();
    QCoro::Task<> keepAliveStep();
    void onConnect(const WsClass::Socket &socket);
    void onClose();

    SessionContext &m_context;
    SignallingEvents &m_events;
    Timer m_userCacheRetry;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo
