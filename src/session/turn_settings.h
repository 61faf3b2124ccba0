#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "core/lifetime_guard.h"

#include <QCoroTask>

namespace zarvo {

struct SessionContext;

// The TURN settings the server hands out (fetched after every connection, again a second after a
// failure) and the server's check that this device uses the right ones ("verifyTurnServer").
class TurnSettings {
public:
    explicit TurnSettings(SessionContext &context) : m_context(context) {}

    // Fetches and decrypts the server's TURN settings into the store.
    QCoro::Task<> handleTurnServer();
    // A "message" event: answers the server's "verifyTurnServer" with the device's screens and
    // identity, or with the TURN URLs in force when they are not the ones the server expects.
    QCoro::Task<> handleWsMessage(Json payload);

private:
    void retryTurnServerLater();

    SessionContext &m_context;
    Timer m_turnRetry;
    LifetimeGuard m_lifetime;
};

}  // namespace zarvo
